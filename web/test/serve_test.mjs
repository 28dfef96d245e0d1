// make serve's server against requests that a page in the user's browser,
// or anything else on the machine, can send it: each gets its answer, none
// reaches a file outside the folder, and the server goes on.
//
//   node web/test/serve_test.mjs
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = fileURLToPath(new URL('../serve.mjs', import.meta.url));

// The request as it is written, without a client that would mend it first;
// resolves to its status and body, or to a null status when the connection
// ends without an answer.
function ask(port, target, { method = 'GET', raw } = {}) {
  return new Promise((done) => {
    const chunks = [];
    const socket = connect(port, '127.0.0.1', () => {
      socket.write(raw ?? `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    });
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', () => {});
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const status = /^HTTP\/1\.1 (\d{3})/.exec(text);
      done({ status: status ? Number(status[1]) : null, body: text.slice(text.indexOf('\r\n\r\n') + 4) });
    });
  });
}

const SECRET = 'outside the folder';
// [what, request target or options, status]
const cases = [
  ['the page', '/', 200],
  ['a file', '/index.html', 200],
  ['a query', '/index.html?keys=0,%', 200],
  ['a lone %', '/%', 400],
  ['a cut-off escape', '/%E0%A4%A', 400],
  ['an escape of half a character', '/%E0%A4', 400],
  ['a NUL byte', '/index.html%00.png', 400],
  ['a missing file', '/nothing.js', 404],
  ['a folder without its slash', '/sub', 404],
  ['.. as written', '/../secret.txt', 403],
  ['.. encoded', '/%2e%2e/secret.txt', 403],
  ['.. behind encoded slashes', '/sub%2F..%2F..%2Fsecret.txt', 403],
  ['the folder\'s parent', '/..', 403],
  ['a host where the path should be', '//[', 404],
  ['no leading slash', 'secret.txt', 400],
  ['a method that writes', { method: 'PUT', target: '/index.html' }, 405],
  ['not HTTP at all', { raw: 'hello\r\n\r\n' }, 400],
  // node refuses it, but it must reach node's parser whole, not wait out the timeout
  ['a head ended by bare line feeds', { raw: 'GET / HTTP/1.1\nHost: 127.0.0.1\nConnection: close\n\n' }, 400],
  ['two requests in one write', {
    raw: 'GET /nothing.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n',
  }, 404],
  ['a query as long as the page takes', '/index.html?' + 'a'.repeat(2_000_000), 200],
  ['a request line longer than that', '/index.html?' + 'a'.repeat(2_100_000), 431],
];

// The server's resident memory, in MB.
function residentMb(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
}

// `count` connections at once, each sending most of the longest request
// line and never its end; resolves once each has sent it or been dropped,
// to the sockets still open.
async function flood(port, count) {
  const line = 'GET /index.html?' + 'a'.repeat(1_900_000);
  const open = [];
  await Promise.all(Array.from({ length: count }, () => new Promise((done) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(line, done));
    socket.on('error', () => {});
    socket.on('close', () => {
      open.splice(open.indexOf(socket), 1);
      done();
    });
    open.push(socket);
  })));
  return open;
}

const folder = mkdtempSync(join(tmpdir(), 'quolbrin-serve-'));
const site = join(folder, 'site');
mkdirSync(join(site, 'sub'), { recursive: true });
writeFileSync(join(site, 'index.html'), '<!DOCTYPE html><title>page</title>\n');
writeFileSync(join(folder, 'secret.txt'), SECRET);

const server = spawn(process.execPath, [serveScript, site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
let errors = '';
server.stderr.on('data', (chunk) => (errors += chunk));
let exited = null;
server.on('exit', (code, signal) => (exited = signal ?? code));
let failed = 0;
try {
  const port = await new Promise((done, fail) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (found) done(Number(found[1]));
    });
    server.on('exit', () => fail(new Error(`the server did not start: ${errors}`)));
  });
  for (const [what, request, want] of cases) {
    const options = typeof request === 'string' ? { target: request } : request;
    const got = await ask(port, options.target, options);
    // Whatever the request, the server answers the next one.
    const after = await ask(port, '/');
    const problems = [];
    if (got.status !== want) problems.push(`status ${got.status}, not ${want}`);
    if (got.body.includes(SECRET)) problems.push('served the file outside the folder');
    if (after.status !== 200) problems.push(`the next request got ${after.status} (server ${exited === null ? 'running' : 'exited: ' + exited})`);
    if (problems.length) {
      ++failed;
      console.log(`FAILED: ${what}: ${problems.join('; ')}`);
    } else {
      console.log(`ok: ${what}`);
    }
  }

  // Unfinished request heads, all at once and then again once they are
  // dropped: what the server holds of them stays bounded, and what a
  // dropped one held is not kept for the next. Meanwhile a connection that
  // sends half a head and stalls is dropped at the header timeout.
  const stalled = new Promise((done) => {
    const socket = connect(port, '127.0.0.1', () => socket.write('GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n'));
    const opened = Date.now();
    socket.on('error', () => {});
    socket.on('close', () => done(Date.now() - opened));
  });
  const memory = [];
  const before = residentMb(server.pid);
  for (let round = 0; round < 2; ++round) {
    const open = await flood(port, 300);
    memory.push(residentMb(server.pid));
    for (const socket of open) socket.destroy();
    const answer = await ask(port, '/');
    if (answer.status !== 200) memory.push(`then status ${answer.status}`);
  }
  const problems = [];
  const shown = memory.map((m) => (typeof m === 'number' ? m.toFixed(0) + ' MB' : m)).join(', ');
  if (memory.some((m) => typeof m !== 'number' || m > before + 150)) problems.push(`from ${before.toFixed(0)} MB to ${shown}`);
  else if (memory[1] > memory[0] + 64) problems.push(`the second round kept ${(memory[1] - memory[0]).toFixed(0)} MB more`);
  const stall = await Promise.race([stalled, new Promise((done) => setTimeout(() => done(null), 30000))]);
  if (stall === null) problems.push('a stalled head was not dropped in 30 s');
  if (problems.length) {
    ++failed;
    console.log(`FAILED: unfinished request heads: ${problems.join('; ')}`);
  } else {
    console.log(`ok: unfinished request heads (${before.toFixed(0)} MB, then ${shown}; ` +
                `a stalled one dropped after ${(stall / 1000).toFixed(1)} s)`);
  }
} finally {
  server.kill();
  rmSync(folder, { recursive: true, force: true });
}
if (errors) console.log(`the server wrote:\n${errors}`);
console.log(`${cases.length + 1 - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
