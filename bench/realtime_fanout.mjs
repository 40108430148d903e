// Realtime fan-out: 1,000 sockets joined to one sheet channel, one sender; the time from a
// broadcast's send to its last receipt, p50 and p99 (goal: p99 < 25 ms). Starts its own server.
import { startRealtime } from './realtime/server.mjs';

const SUBSCRIBERS = Number(process.env.SUBSCRIBERS ?? 1000);
const ROUNDS = 100;
const { open, stop, topic } = await startRealtime();

let pending = 0;
let done = () => {};
const receivers = [];
for (let i = 0; i < SUBSCRIBERS; i += 100) {
  const batch = Array.from({ length: Math.min(100, SUBSCRIBERS - i) }, () =>
    open(() => {
      if (--pending === 0) done();
    }),
  );
  receivers.push(...(await Promise.all(batch)));
}
const sender = await open(() => {});

const times = [];
for (let round = 0; round < ROUNDS; round++) {
  const received = new Promise((resolve) => (done = resolve));
  pending = SUBSCRIBERS;
  const started = performance.now();
  sender.send(JSON.stringify([null, null, topic, 'broadcast', { type: 'broadcast', event: 'cursor', payload: { x: round } }]));
  await received;
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
console.log(`realtime fan-out to ${SUBSCRIBERS} subscribers: p50 ${at(0.5)} ms, p99 ${at(0.99)} ms (goal p99 < 25 ms)`);

for (const socket of [...receivers, sender]) socket.terminate();
stop();
