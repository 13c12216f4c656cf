// Drives the independent scanner package against a running Vek for the
// backend's tests and prints what it saw as one JSON line:
//   node scanner.js browse <adapter> <local>    List Identity by broadcast and unicast
//   node scanner.js explicit <adapter>          explicit reads and writes, both messaging modes
//   node scanner.js io <adapter> <local>        class-1 connections, results and control bytes
// Every wait ends after a time-out; the script always exits by itself.
'use strict';

// The scanner's UDP sockets share their ports with the adapter's, bound to
// every address of this host, as they would on separate hosts.
const dgram = require('dgram');
const createSocket = dgram.createSocket;
dgram.createSocket = (options, listener) =>
  createSocket(Object.assign(typeof options === 'string' ? { type: options } : Object.assign({}, options),
    { reuseAddr: true }), listener);

const { Browser, Controller, IO } = require('st-ethernet-ip');

const [, , mode, adapter, local] = process.argv;
const kWait = 60000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(condition, limit = kWait) {
  const deadline = Date.now() + limit;
  while (Date.now() < deadline) {
    if (condition()) return true;
    await sleep(20);
  }
  return condition();
}
const done = (result) => {
  process.stdout.write(JSON.stringify(result) + '\n');
  process.exit(0);
};
const attempt = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
const hex = (buffer) => (Buffer.isBuffer(buffer) ? buffer.toString('hex') : null);

async function browse() {
  const browser = new Browser(2223, local, true, 500);
  let broadcast = null;
  browser.on('New Device', (device) => { broadcast = device; });
  await until(() => broadcast !== null, 20000);
  browser.stop();
  // A unicast request, read with the scanner's own identity parser.
  const socket = createSocket({ type: 'udp4', reuseAddr: true });
  const request = Buffer.alloc(24);
  request.writeUInt16LE(0x63, 0);
  let unicast = null;
  socket.on('message', (message) => { unicast = browser._parseListIdentityResponse(message); });
  await new Promise((resolve) => socket.bind(0, local, resolve));
  socket.send(request, 44818, adapter);
  await until(() => unicast !== null, 20000);
  socket.close();
  done({ broadcast, unicast });
}

async function explicit() {
  const result = {};
  for (const connected of [true, false]) {
    const controller = new Controller(connected);
    const opened = await attempt(controller.connect(adapter, Buffer.from([]), false));
    const reads = { opened: !opened.error };
    const read = async (name, classId, instance, attribute) => {
      const got = await attempt(controller.getAttributeSingle(classId, instance, attribute));
      reads[name] = got.error ? { error: got.error } : hex(got.value);
    };
    if (!opened.error) {
      await read('vendor', 1, 1, 1);
      await read('device_type', 1, 1, 2);
      await read('product_code', 1, 1, 3);
      await read('revision', 1, 1, 4);
      await read('serial', 1, 1, 6);
      await read('name', 1, 1, 7);
      await read('input', 4, 100, 3);
      await read('output_size', 4, 150, 4);
      await read('inactivity', 0xF5, 1, 13);
      await read('link_speed', 0xF6, 1, 1);
      await read('unknown_attribute', 1, 1, 99);
      await read('unknown_class', 0x64, 1, 1);
      const set = await attempt(controller.setAttributeSingle(1, 1, 1, Buffer.from([1, 0])));
      reads.set_vendor = set.error ? { error: set.error } : 'accepted';
      const data = await attempt(controller.setAttributeSingle(4, 154, 3, Buffer.alloc(32, 0x5a)));
      reads.set_explicit = data.error ? { error: data.error } : 'accepted';
      await read('explicit', 4, 154, 3);
      await attempt(controller.disconnect());
    }
    result[connected ? 'connected' : 'unconnected'] = reads;
  }
  done(result);
}

// One class-1 connection of the given kind (its consumed assembly and size).
function open(scanner, output, size) {
  return scanner.addConnection({
    configInstance: { assembly: 151, size: 10 },
    outputInstance: { assembly: output, size },
    inputInstance: { assembly: 100, size: 420 },
  }, 50, adapter);
}

const state = (connection) => ({
  job: connection.inputData[0],
  play: connection.inputData[1],
  frame: Number(connection.inputData.readBigUInt64LE(2)),
  value: hex(connection.inputData.subarray(100, 104)),
});

async function close(connection) {
  connection.run = false;  // no reconnection
  const closed = await attempt(connection.tcpController.forwardClose());
  await attempt(connection.tcpController.disconnect());
  return !closed.error;
}

async function io() {
  const scanner = new IO.Scanner(2222, local);
  const result = { steps: [] };
  const owner = open(scanner, 150, 32);
  owner.outputData[0] = 1;  // measure: a 0 there from the first packet on asks for a stop
  result.owner = await until(() => owner.connected && owner.inputData.readBigUInt64LE(2) !== 0n);
  if (!result.owner) done(result);
  // Measuring from the start, the plate's first result in the first job.
  result.measuring = await until(() => state(owner).play === 1 && state(owner).value === 'd2040000');
  result.first = state(owner);

  const control = async (what, code, job, reached) => {
    owner.outputData[0] = code;
    owner.outputData[1] = job;
    const ok = await until(() => reached(state(owner)));
    result.steps.push({ what, reached: ok, state: state(owner) });
  };
  await control('stop', 0, 0, (s) => s.play === 0);
  await control('start', 1, 0, (s) => s.play === 1);
  await control('switch to the second job', 2, 1, (s) => s.job === 1);
  await control('start in it', 1, 0, (s) => s.job === 1 && s.play === 1);
  await control('back to the first', 2, 0, (s) => s.job === 0);
  await control('start again', 1, 0, (s) => s.job === 0 && s.play === 1);
  // A job that no job has: refused, and measuring goes on.
  owner.outputData[0] = 2;
  owner.outputData[1] = 9;
  const before = state(owner).frame;
  await sleep(3000);
  const moved = await until(() => state(owner).frame > before + 10);
  result.unknown_job = { moved, state: state(owner) };
  owner.outputData[0] = 1;
  owner.outputData[1] = 0;

  // An input-only and a listen-only connection beside the owner.
  const inputOnly = open(scanner, 152, 0);
  result.input_only = await until(() => inputOnly.connected && state(inputOnly).frame !== 0);
  const listenOnly = open(scanner, 153, 0);
  result.listen_only = await until(() => listenOnly.connected && state(listenOnly).frame !== 0);
  // Closing one leaves the others running.
  result.closed_input_only = await close(inputOnly);
  const ownerFrame = state(owner).frame;
  const listenFrame = state(listenOnly).frame;
  result.owner_moves = await until(() => state(owner).frame > ownerFrame + 10);
  result.listen_moves = await until(() => state(listenOnly).frame > listenFrame + 10);
  result.closed_listen_only = await close(listenOnly);
  result.closed_owner = await close(owner);
  done(result);
}

const modes = { browse, explicit, io };
if (!modes[mode]) {
  process.stderr.write('usage: node scanner.js browse|explicit|io <adapter> [local]\n');
  process.exit(2);
}
setTimeout(() => done({ error: 'time-out' }), 280000).unref();
modes[mode]().catch((error) => done({ error: String(error) }));
