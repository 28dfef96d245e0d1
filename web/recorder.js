// F9's recording: the program's C++ FrameChooser, compiled into the page,
// picks each frame (its changed rectangle, unchanged pixels transparent,
// merged delays none under 2 cs) exactly as the native hosts do; this module
// only encodes them with omggif, frame by frame into a reused buffer whose
// bytes are copied out as chunks, so memory grows with the file, not with the
// frames.
const WIDTH = 640, HEIGHT = 400;
const TABLE = 32;  // the 24 screen colours and the transparent entry, as a power of two
const TRANSPARENT = 24;

let omggif = null;

// omggif is CommonJS: its one file, run with an exports object of our own.
function loadOmggif() {
  if (omggif) return Promise.resolve(omggif);
  return fetch('./omggif.js').then(function (response) {
    if (!response.ok) throw new Error('omggif.js: ' + response.status);
    return response.text();
  }).then(function (text) {
    const exports = {};
    new Function('exports', text)(exports);
    omggif = exports;
    return omggif;
  });
}

function table(colours) {
  const t = new Array(TABLE).fill(0);
  for (let i = 0; i < colours.length; i++) t[i] = colours[i] & 0xffffff;
  return t;
}

// A recorder for `module` (the emscripten Module): start(speed), then
// stop() returns the GIF as a Blob, with its frame count.
export function createRecorder(module) {
  let writer = null, buffer = null, chunks = [], frames = 0, global = null;
  function flush() {
    const n = writer.getOutputBufferPosition();
    chunks.push(buffer.slice(0, n));
    writer.setOutputBufferPosition(0);
  }
  module.recorder = {
    begin: function (colours) {
      global = table(colours);
      // The largest frame: the whole screen, LZW at its worst, with its
      // extensions and a local table.
      buffer = new Uint8Array(WIDTH * HEIGHT * 2 + 4096);
      writer = new omggif.GifWriter(buffer, WIDTH, HEIGHT, { palette: global, loop: 0 });
      flush();
    },
    frame: function (left, top, width, height, indices, transparent, local, delay) {
      const options = { delay: delay, disposal: 1 };
      if (transparent) options.transparent = TRANSPARENT;
      if (local) options.palette = table(local);
      writer.addFrame(left, top, width, height, indices, options);
      frames += 1;
      flush();
    },
  };
  function expect() {
    chunks = [];
    frames = 0;
    writer = null;
  }
  return {
    load: loadOmggif,
    // A recording the program starts itself (by polls).
    expect: expect,
    start: function (speed) {
      expect();
      module._quolbrin_web_record_start(speed);
    },
    stop: function () {
      const ok = module._quolbrin_web_record_stop() !== 0;
      if (!ok || !writer) return null;
      writer.end();
      flush();
      const blob = new Blob(chunks, { type: 'image/gif' });
      chunks = [];
      writer = null;
      buffer = null;
      return { blob: blob, frames: frames };
    },
  };
}
