// A tiny static server for the page, on the loopback address only:
//   node web/serve.mjs FOLDER [PORT]
// PORT 0 (the default 8080 otherwise) takes any free port.
import { createServer, STATUS_CODES } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// The file that a request target names under root, or the status that
// refuses it. The target is taken as it came, not through URL, which reads
// "//name/..." as a host and throws at "//[".
function fileOf(root, target) {
  if (!target.startsWith('/')) return { status: 400 };
  let path;
  try {
    path = decodeURIComponent(target.replace(/[?#].*/s, ''));
  } catch {
    return { status: 400 };  // a % without two hex digits, or not UTF-8
  }
  if (path.includes('\0')) return { status: 400 };
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== root && !file.startsWith(root + sep)) return { status: 403 };
  return { file };
}

// A link to the page may hold a key script of up to 2,000,000 bytes (the
// longest query that the page takes, src/host/page/web_query.h); node's
// default of 16 KiB for the request line and headers would refuse it.
const LONGEST_REQUEST_HEAD = 2_000_000 + 64 * 1024;

// What all connections together may hold of request heads not yet whole (a
// few of the longest links at once), how long a head may take to come, and
// how many connections may be open at once.
const PENDING_BYTES = 8 * LONGEST_REQUEST_HEAD;
const HEAD_TIMEOUT_MS = 10_000;
const MOST_CONNECTIONS = 64;

// The end of a request head, the blank line after it (CRLF or bare LF), in
// `bytes`: the index just past it, or -1.
function headEnd(bytes) {
  const crlf = bytes.indexOf('\n\r\n'), lf = bytes.indexOf('\n\n');
  if (crlf < 0) return lf < 0 ? -1 : lf + 2;
  return lf < 0 || crlf < lf ? crlf + 3 : lf + 2;
}

// Each connection's request head is held here until it is whole, and only
// then handed to node's parser: a parser keeps what it was given of an
// unfinished head after its connection has gone, until it serves another
// connection, whereas what is held here goes with its connection. A
// connection whose head would take the heads held by all of them past
// PENDING_BYTES, or whose head is not whole HEAD_TIMEOUT_MS after the
// connection opened or the head's first byte came, is dropped; a head
// longer than node takes goes to the parser, which refuses it.
function holdHeads(server) {
  let pending = 0;
  server.on('connection', (socket) => {
    const parse = socket.listeners('data');
    socket.removeAllListeners('data');
    let held = [], heldBytes = 0, tail = Buffer.alloc(0), timer = null, tooLong = false;
    const wait = () => {
      timer = setTimeout(() => socket.destroy(), HEAD_TIMEOUT_MS);
    };
    const stopWaiting = () => {
      clearTimeout(timer);
      timer = null;
    };
    const release = () => {
      pending -= heldBytes;
      held = [];
      heldBytes = 0;
      tail = Buffer.alloc(0);
    };
    const hand = (bytes) => {
      for (const listener of parse) listener.call(socket, bytes);
    };
    wait();
    socket.on('data', (chunk) => {
      if (tooLong) {
        hand(chunk);
        return;
      }
      if (pending + chunk.length > PENDING_BYTES) {
        release();
        socket.destroy();
        return;
      }
      // A response may take its time; the next head's clock starts with
      // its first byte.
      if (timer === null) wait();
      // The blank line may begin in the bytes before.
      const probe = Buffer.concat([tail, chunk]);
      tail = probe.subarray(-2);
      held.push(chunk);
      heldBytes += chunk.length;
      pending += chunk.length;
      const end = headEnd(probe);
      if (end >= 0 || heldBytes > LONGEST_REQUEST_HEAD) {
        tooLong = end < 0;
        const bytes = Buffer.concat(held);
        release();
        stopWaiting();
        hand(bytes);
      }
    });
    socket.on('close', () => {
      release();
      stopWaiting();
    });
  });
}

function refuse(response, status) {
  response.writeHead(status, { 'Content-Type': 'text/plain' }).end(STATUS_CODES[status].toLowerCase() + '\n');
}

// Resolves to the server and its address once it listens. Any page open in
// the user's browser can send it requests, so none of them may stop it.
export function serve(folder, port = 0, host = '127.0.0.1') {
  const root = resolve(folder);
  const server = createServer({ maxHeaderSize: LONGEST_REQUEST_HEAD }, async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.setHeader('Allow', 'GET, HEAD');
        refuse(response, 405);
        return;
      }
      const { file, status } = fileOf(root, request.url);
      if (!file) {
        refuse(response, status);
        return;
      }
      let body;
      try {
        body = await readFile(file);
      } catch {
        refuse(response, 404);
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch (error) {
      console.error(`serve.mjs: ${request.method} ${request.url}: ${error}`);
      if (!response.headersSent) response.writeHead(500);
      response.end();
    }
  });
  server.maxConnections = MOST_CONNECTIONS;
  holdHeads(server);
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const address = server.address();
      done({ server, url: `http://${host}:${address.port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2];
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const port = process.argv[3] === undefined ? 8080 : Number(process.argv[3]);
  const { url } = await serve(folder, port);
  console.log(`Quolbrin's page is at ${url} (Ctrl+C stops the server)`);
}
