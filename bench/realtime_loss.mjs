// Sustained realtime load: one sender broadcasts 200 messages per second to 50 subscribers for
// 30 s; prints how many deliveries were lost (goal: 0). With VERIDRAFT_BENCH_POSTGRES set it runs
// again across two instances on that database (half of the subscribers on each, the sender on
// the first), through LISTEN/NOTIFY.
import { startRealtime } from './realtime/server.mjs';

const RATE = Number(process.env.RATE ?? 200);
const SUBSCRIBERS = Number(process.env.SUBSCRIBERS ?? 50);
const SECONDS = Number(process.env.LOAD_SECONDS ?? 30);

async function run(label, { database } = {}) {
  const realtime = await startRealtime({ database });
  const second = database ? await realtime.addInstance() : realtime;
  const seen = [];
  const receivers = [];
  for (let i = 0; i < SUBSCRIBERS; i++) {
    const got = new Set();
    seen.push(got);
    const where = i % 2 === 1 ? second : realtime;
    receivers.push(await where.open((payload) => got.add(payload.n)));
  }
  const sender = await realtime.open(() => {});

  const total = RATE * SECONDS;
  const started = performance.now();
  let sent = 0;
  while (sent < total) {
    // Catch up to the schedule, then yield to the event loop.
    const due = Math.min(total, Math.floor(((performance.now() - started) / 1000) * RATE) + 1);
    for (; sent < due; sent++) {
      sender.send(JSON.stringify([null, null, realtime.topic, 'broadcast', { type: 'broadcast', event: 'load', payload: { n: sent } }]));
    }
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  const expected = total * SUBSCRIBERS;
  const received = () => seen.reduce((sum, got) => sum + got.size, 0);
  const deadline = Date.now() + 5000;
  while (received() < expected && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  const seconds = ((performance.now() - started) / 1000).toFixed(1);
  console.log(
    `realtime sustained load (${label}): ${RATE} broadcasts/s to ${SUBSCRIBERS} subscribers for ${SECONDS} s: ` +
      `${expected - received()} of ${expected} deliveries lost in ${seconds} s (goal 0)`,
  );
  for (const socket of [...receivers, sender]) socket.terminate();
  realtime.stop();
}

await run('one instance');
if (process.env.VERIDRAFT_BENCH_POSTGRES) await run('two instances on PostgreSQL', { database: process.env.VERIDRAFT_BENCH_POSTGRES });
