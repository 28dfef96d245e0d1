// The page's recordings: the program's C++ FrameChooser, compiled into the page,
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

// The recordings, by the number the program knows each by.
export const KEY = 0, RUN = 1;

// A recorder for `module` (the emscripten Module), made once: F9's
// recording with start(speed) and stop(), the whole run's, which the
// program starts itself, with expect() and take(); stop() and take() return
// the GIF as a Blob, with its frame count, or null when it held no frame.
// The two are separate files, each with its own writer.
export function createRecorder(module) {
  const files = [KEY, RUN].map(function () {
    return { writer: null, buffer: null, chunks: [], frames: 0 };
  });
  function flush(file) {
    const n = file.writer.getOutputBufferPosition();
    file.chunks.push(file.buffer.slice(0, n));
    file.writer.setOutputBufferPosition(0);
  }
  module.recorder = {
    // `width` x `height`: the picture, the crop of the screen that the
    // program's frame chooser keeps.
    begin: function (which, colours, width, height) {
      const file = files[which];
      // The largest frame: the whole screen, LZW at its worst, with its
      // extensions and a local table.
      file.buffer = new Uint8Array(WIDTH * HEIGHT * 2 + 4096);
      file.writer = new omggif.GifWriter(file.buffer, width, height, { palette: table(colours), loop: 0 });
      file.chunks = [];
      file.frames = 0;
      flush(file);
    },
    frame: function (which, left, top, width, height, indices, transparent, local, delay) {
      const file = files[which];
      const options = { delay: delay, disposal: 1 };
      if (transparent) options.transparent = TRANSPARENT;
      if (local) options.palette = table(local);
      file.writer.addFrame(left, top, width, height, indices, options);
      file.frames += 1;
      flush(file);
    },
  };
  function expect(which) {
    files[which] = { writer: null, buffer: null, chunks: [], frames: 0 };
  }
  function take(which, ok) {
    const file = files[which];
    expect(which);
    if (!ok || !file.writer) return null;
    file.writer.end();
    flush(file);
    return { blob: new Blob(file.chunks, { type: 'image/gif' }), frames: file.frames };
  }
  return {
    load: loadOmggif,
    expect: function () {
      expect(RUN);
    },
    // The whole run's, once the program has ended it.
    take: function () {
      return take(RUN, true);
    },
    // `board`: the board's crop, as the board view shows it.
    start: function (speed, board) {
      expect(KEY);
      module._quolbrin_web_record_start(speed, board ? 1 : 0);
    },
    stop: function () {
      return take(KEY, module._quolbrin_web_record_stop() !== 0);
    },
  };
}
