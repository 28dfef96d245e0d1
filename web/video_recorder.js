// The page's video recordings: the frames that the program's C++ frame
// chooser picks (the changed rectangle of each, unchanged pixels
// transparent, each frame's delay in centiseconds) painted onto a whole
// picture, encoded by the browser's WebCodecs (H.264 or VP9) and put into
// MP4 or WebM by Mediabunny from the npm registry. A frame starts where the
// delays before it add up to and lasts its own delay, so a video plays for
// as long as the GIF of the same run.
const TRANSPARENT = 24;
// Every few seconds a key frame, so that a player can seek.
const KEY_EVERY_US = 5000000;
// The pictures waiting for the encoder, at most: past it the browser cannot
// keep up, and the recording ends there, with every frame before it kept,
// rather than fill the tab's memory.
const MOST_WAITING_BYTES = 256 * 1024 * 1024;

// The program's RecordingFormat numbers of the two videos.
export const MP4 = 2, WEBM = 3;

const CODECS = {
  // H.264 High, then Constrained Baseline, at levels 4, 5.1 and 6: the
  // first that the browser encodes at the picture's size.
  [MP4]: { muxed: 'avc', tried: ['avc1.640028', 'avc1.640033', 'avc1.64003C', 'avc1.42E028', 'avc1.42E033', 'avc1.42E03C'] },
  // VP9 profile 0, 8 bits, at levels 4, 5.1 and 6.1.
  [WEBM]: { muxed: 'vp9', tried: ['vp09.00.40.08', 'vp09.00.51.08', 'vp09.00.61.08'] },
};

// Pixel art changes little from frame to frame: about 2 bits a pixel a
// second holds every edge (a 1280 x 800 picture: 2 Mbit/s at the most).
function bitrateFor(width, height) {
  return Math.max(500000, width * height * 2);
}

function configFor(format, codec, width, height) {
  const config = {
    codec: codec, width: width, height: height, bitrate: bitrateFor(width, height),
    bitrateMode: 'variable', latencyMode: 'quality',
  };
  // MP4 keeps the parameter sets in its header, not in the stream.
  if (format === MP4) config.avc = { format: 'avc' };
  return config;
}

// The encoder's configuration for `format` at `width` x `height`, or null
// where this browser has no WebCodecs or cannot encode it.
export async function videoConfig(format, width, height) {
  if (typeof VideoEncoder === 'undefined' || !CODECS[format]) return null;
  for (const codec of CODECS[format].tried) {
    const config = configFor(format, codec, width, height);
    try {
      const answer = await VideoEncoder.isConfigSupported(config);
      if (answer.supported) return config;
    } catch (error) {
      // a codec string this browser does not know: the next one
    }
  }
  return null;
}

// Which videos this browser records, at the page's default size of one:
// { mp4, webm }, both false without WebCodecs.
export async function videoFormats() {
  const [mp4, webm] = await Promise.all([videoConfig(MP4, 1280, 800), videoConfig(WEBM, 1280, 800)]);
  return { mp4: mp4 !== null, webm: webm !== null };
}

let mediabunny = null;

// The muxer, fetched where the browser can encode video at all: the
// program hands frames over as it runs and cannot wait for a download.
export function loadMuxer() {
  if (typeof VideoEncoder === 'undefined') return Promise.resolve(null);
  if (!mediabunny) {
    mediabunny = import('./mediabunny.js');
    mediabunny.catch(function () {
      mediabunny = null;  // tried again at the next recording
    });
  }
  return mediabunny;
}

// One video file of `width` x `height` pictures: frame() for each frame as
// the frame chooser hands it, end() for a Promise of the Blob (null without
// frames). The encoder is configured once the browser has said which codec
// it takes at this size; frames that come before wait for it.
export function createVideoFile(muxer, format, width, height, colours) {
  const picture = new Uint8Array(width * height * 4);
  const global = Uint32Array.from(colours);
  let failure = null;
  let frames = 0, atUs = 0, lastKeyUs = -Infinity;
  let waiting = [];
  let cut = '';  // why the recording ended before the run, if it did
  const mostWaiting = Math.max(2, Math.floor(MOST_WAITING_BYTES / picture.length));

  const target = new muxer.BufferTarget();
  const output = new muxer.Output({
    format: format === MP4 ? new muxer.Mp4OutputFormat({ fastStart: 'in-memory' }) : new muxer.WebMOutputFormat(),
    target: target,
  });
  const source = new muxer.EncodedVideoPacketSource(CODECS[format].muxed);
  output.addVideoTrack(source);
  function fail(error) {
    failure = failure || error;
  }
  // The muxer takes packets in order, one at a time.
  let muxed = output.start();
  const encoder = new VideoEncoder({
    output: function (chunk, meta) {
      const packet = muxer.EncodedPacket.fromEncodedChunk(chunk);
      muxed = muxed.then(function () {
        return source.add(packet, meta);
      });
      muxed.catch(fail);
    },
    error: fail,
  });
  function encode(frame, key) {
    try {
      if (!failure) encoder.encode(frame, { keyFrame: key });
    } catch (error) {
      fail(error);
    }
    frame.close();
  }
  const configured = videoConfig(format, width, height).then(function (config) {
    if (!config) throw new Error('this browser cannot encode ' + CODECS[format].muxed + ' at ' + width + ' x ' + height);
    encoder.configure(config);
    const held = waiting;
    waiting = null;
    for (const [frame, key] of held) encode(frame, key);
  });
  configured.catch(function (error) {
    fail(error);
    for (const [frame] of waiting || []) frame.close();
    waiting = null;
  });

  function paint(left, top, w, h, indices, transparent, local) {
    const table = local || global;
    for (let y = 0; y < h; y++) {
      let from = y * w, to = ((top + y) * width + left) * 4;
      for (let x = 0; x < w; x++, from++, to += 4) {
        const index = indices[from];
        if (transparent && index === TRANSPARENT) continue;
        const rgb = table[index];
        picture[to] = rgb >>> 16 & 0xff;
        picture[to + 1] = rgb >>> 8 & 0xff;
        picture[to + 2] = rgb & 0xff;
        picture[to + 3] = 0xff;
      }
    }
  }

  return {
    frame: function (left, top, w, h, indices, transparent, local, delayCs) {
      if (failure || cut) return;
      if ((waiting ? waiting.length : encoder.encodeQueueSize) >= mostWaiting) {
        cut = 'the browser\'s encoder fell ' + mostWaiting + ' frames behind: the recording ends at ' +
            (atUs / 1e6).toFixed(2) + ' s';
        return;
      }
      paint(left, top, w, h, indices, transparent, local);
      const durationUs = delayCs * 10000;
      // VideoFrame copies the picture.
      const frame = new VideoFrame(picture, {
        format: 'RGBA', codedWidth: width, codedHeight: height, timestamp: atUs, duration: durationUs,
      });
      const key = atUs - lastKeyUs >= KEY_EVERY_US;
      if (key) lastKeyUs = atUs;
      if (waiting) waiting.push([frame, key]);
      else encode(frame, key);
      atUs += durationUs;
      frames += 1;
    },
    get frames() {
      return frames;
    },
    get cut() {
      return cut;
    },
    end: function () {
      return configured.then(function () {
        return encoder.flush();
      }).then(function () {
        return muxed;
      }).then(function () {
        if (failure) throw failure;
        encoder.close();
        if (frames === 0) return null;
        return output.finalize().then(function () {
          return new Blob([target.buffer], { type: format === MP4 ? 'video/mp4' : 'video/webm' });
        });
      }).catch(function (error) {
        if (encoder.state !== 'closed') encoder.close();
        output.cancel();
        throw failure || error;
      });
    },
  };
}

// The page's choice of format for F9 (`select`, its options' values the
// program's RecordingFormat numbers): the query's record-format to begin
// with, and MP4 and WebM only where this browser encodes them; `note` says
// when it does not.
export function offerFormats(select, note, query) {
  const asked = /[?&]record-format=(gif|mp4|webm)(&|$)/.exec(query);
  if (asked) select.value = String({ gif: 0, mp4: MP4, webm: WEBM }[asked[1]]);
  return videoFormats().then(function (can) {
    for (const option of select.options) {
      const format = Number(option.value);
      if ((format === MP4 && !can.mp4) || (format === WEBM && !can.webm)) option.disabled = true;
    }
    if (select.selectedOptions[0] && select.selectedOptions[0].disabled) select.value = '0';
    note.hidden = can.mp4 || can.webm;
  });
}
