// Idle realtime sockets: 5,000 sockets joined to a sheet channel; the server's resident memory per
// socket (goal: < 64 KB).
import { startRealtime } from './realtime/server.mjs';

const SOCKETS = Number(process.env.SOCKETS ?? 5000);
const { open, rssKb, stop } = await startRealtime();
const warm = await Promise.all(Array.from({ length: 50 }, () => open(() => {})));
const before = rssKb();
const sockets = [];
for (let i = 0; i < SOCKETS; i += 200) {
  sockets.push(...(await Promise.all(Array.from({ length: Math.min(200, SOCKETS - i) }, () => open(() => {})))));
}
await new Promise((resolve) => setTimeout(resolve, 500));
const perSocket = ((rssKb() - before) * 1024) / SOCKETS / 1024;
console.log(`realtime idle sockets: ${SOCKETS} joined, ${perSocket.toFixed(1)} KB per socket (goal < 64 KB)`);
for (const socket of [...warm, ...sockets]) socket.terminate();
stop();
