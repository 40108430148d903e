// A throw-away release-signing key that writes key and signature files as minisign does (Ed25519,
// prehashed "ED" signatures with BLAKE2b-512), and a release published in a server's data folder.
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export interface ReleaseKey {
  /** Base64 of the public key file: what --update-public-key takes. */
  publicKeySetting: string;
  /** The signature file of `data` with `trustedComment`. */
  signatureFile(data: Buffer, trustedComment: string): string;
}

export function releaseKey(): ReleaseKey {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const keyId = randomBytes(8);
  const rawPublic = Buffer.from(publicKey.export({ format: 'jwk' }).x!, 'base64url');
  const keyFile = `untrusted comment: minisign public key ${keyId.toString('hex').toUpperCase()}\n${Buffer.concat([Buffer.from('Ed'), keyId, rawPublic]).toString('base64')}\n`;
  return {
    publicKeySetting: Buffer.from(keyFile).toString('base64'),
    signatureFile(data, trustedComment) {
      const digest = createHash('blake2b512').update(data).digest();
      const signature = sign(null, digest, privateKey);
      const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment)]), privateKey);
      const block = Buffer.concat([Buffer.from('ED'), keyId, signature]).toString('base64');
      return `untrusted comment: signature from minisign secret key\n${block}\ntrusted comment: ${trustedComment}\n${global.toString('base64')}\n`;
    },
  };
}

export interface Release {
  version: string;
  notes: string;
  fileName: string;
  bytes: Buffer;
}

/** Writes the release and its manifest where veridraft-server serves /releases/beta/. */
export function publishRelease(dataDir: string, key: ReleaseKey, release: Release): void {
  const folder = join(dataDir, 'releases', 'beta');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, release.fileName), release.bytes);
  const signature = key.signatureFile(release.bytes, `timestamp:${Math.floor(Date.now() / 1000)}\tfile:${release.fileName}\tversion:${release.version}`);
  writeFileSync(
    join(folder, 'latest.json'),
    JSON.stringify({
      version: release.version,
      notes: release.notes,
      url: release.fileName,
      signature: Buffer.from(signature).toString('base64'),
      pub_date: new Date().toISOString(),
    }),
  );
}
