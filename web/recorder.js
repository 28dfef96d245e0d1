// The page's recordings: the program's C++ FrameChooser, compiled into the page,
// picks each frame (its changed rectangle, unchanged pixels transparent,
// merged delays none under 2 cs) exactly as the native hosts do; this module
// only encodes them: a GIF with omggif, frame by frame into a reused buffer
// whose bytes are copied out as chunks, so memory grows with the file, not
// with the frames; MP4 and WebM through video_recorder.js.
import { loadMuxer, createVideoFile, MP4, WEBM } from './video_recorder.js';

const GIF = 0;  // the program's RecordingFormat
const EXTENSIONS = { [GIF]: '.gif', [MP4]: '.mp4', [WEBM]: '.webm' };
const TABLE = 32;  // the 24 screen colours and the transparent entry, as a power of two
const TRANSPARENT = 24;

let omggif = null, muxer = null;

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
// the file as a Blob, with its frame count and extension, or null when it
// held no frame: at once for a GIF, as a Promise for a video. The two are
// separate files, each with its own writer.
export function createRecorder(module) {
  const files = [KEY, RUN].map(function () {
    return { writer: null, buffer: null, chunks: [], frames: 0, video: null, format: GIF };
  });
  function flush(file) {
    const n = file.writer.getOutputBufferPosition();
    file.chunks.push(file.buffer.slice(0, n));
    file.writer.setOutputBufferPosition(0);
  }
  module.recorder = {
    // `width` x `height`: the picture, the crop of the screen that the
    // program's frame chooser keeps; `format` the program's RecordingFormat.
    begin: function (which, colours, format, width, height) {
      const file = files[which];
      file.format = format;
      if (format !== GIF) {
        if (!muxer || !EXTENSIONS[format]) return false;
        file.video = createVideoFile(muxer, format, width, height, colours);
        return true;
      }
      // The largest frame: the whole picture, LZW at its worst, with its
      // extensions and a local table.
      file.buffer = new Uint8Array(width * height * 2 + 4096);
      file.writer = new omggif.GifWriter(file.buffer, width, height, { palette: table(colours), loop: 0 });
      file.chunks = [];
      file.frames = 0;
      flush(file);
      return true;
    },
    frame: function (which, left, top, width, height, indices, transparent, local, delay) {
      const file = files[which];
      if (file.video) {
        file.video.frame(left, top, width, height, indices, transparent, local, delay);
        return;
      }
      if (!file.writer) return;  // one the page could not begin
      const options = { delay: delay, disposal: 1 };
      if (transparent) options.transparent = TRANSPARENT;
      if (local) options.palette = table(local);
      file.writer.addFrame(left, top, width, height, indices, options);
      file.frames += 1;
      flush(file);
    },
  };
  function expect(which) {
    files[which] = { writer: null, buffer: null, chunks: [], frames: 0, video: null, format: GIF };
  }
  function take(which, ok) {
    const file = files[which];
    expect(which);
    if (file.format !== GIF && !file.video) {
      return Promise.reject(new Error('this browser has no WebCodecs (VideoEncoder) for MP4 or WebM: only GIF'));
    }
    if (file.video) {
      const video = file.video;
      return video.end().then(function (blob) {
        if (!blob && video.cut) throw new Error(video.cut);
        if (!ok || !blob) return null;
        return { blob: blob, frames: video.frames, extension: EXTENSIONS[file.format], cut: video.cut };
      });
    }
    if (!ok || !file.writer) return null;
    file.writer.end();
    flush(file);
    return { blob: new Blob(file.chunks, { type: 'image/gif' }), frames: file.frames, extension: '.gif' };
  }
  return {
    load: function () {
      return Promise.all([loadOmggif(), loadMuxer()]).then(function (loaded) {
        muxer = loaded[1];
      });
    },
    expect: function () {
      expect(RUN);
    },
    // The whole run's, once the program has ended it.
    take: function () {
      return take(RUN, true);
    },
    // `board`: the board's crop, as the board view shows it; `format`: GIF,
    // MP4 or WEBM.
    start: function (speed, board, format) {
      expect(KEY);
      module._quolbrin_web_record_start(speed, board ? 1 : 0, format);
    },
    stop: function () {
      return take(KEY, module._quolbrin_web_record_stop() !== 0);
    },
  };
}
