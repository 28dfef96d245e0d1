// The page around the web machine: the canvas, the keys, the lines under
// the screen, and the run started from the query string.
'use strict';

(function () {
  const WIDTH = 640, HEIGHT = 400;
  const BLINK_HALF_PERIOD = 250;  // milliseconds, as the machine blinks
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const speedLine = document.getElementById('speed');
  const statsLine = document.getElementById('stats');
  const settledNote = document.getElementById('settled');
  const recordingNote = document.getElementById('recording');
  const focusLine = document.getElementById('focus');
  const endedLine = document.getElementById('ended');
  const restartButton = document.getElementById('restart');
  const linkButton = document.getElementById('link');
  const shareLine = document.getElementById('share');
  const shareNote = document.getElementById('share-note');
  const shareLink = document.getElementById('share-link');
  const textBox = document.getElementById('text');

  let fixedScale = 0;
  let showStats = false;
  let frameDue = false;
  let keyBuffer = 0;
  let blinkTimer = 0;
  // What the tests and the stats line read.
  const stats = { frames: 0, polls: 0, state: 'loading', runs: 0, settled: false, settledChanges: 0, recordings: [] };

  function setState(state) {
    stats.state = state;
    document.body.dataset.state = state;
  }
  setState('loading');

  // The largest whole number of device pixels per screen pixel that fits,
  // so that every pixel is drawn alike.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const room = document.getElementById('status').offsetHeight + document.getElementById('message').offsetHeight +
        shareLine.offsetHeight + 24;
    const fit = Math.floor(Math.min((window.innerWidth * ratio) / WIDTH, ((window.innerHeight - room) * ratio) / HEIGHT));
    const scale = fixedScale || Math.max(1, fit);
    canvas.style.width = (WIDTH * scale) / ratio + 'px';
    canvas.style.height = (HEIGHT * scale) / ratio + 'px';
  }
  window.addEventListener('resize', layout);
  layout();

  // A frame is asked for after each present and whenever the program asks
  // whether one is due, not in an endless loop, which would wake the page
  // 60 times a second also while it only waits.
  let frameAsked = false;
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(function () {
      frameAsked = false;
      frameDue = true;
    });
  }

  // The program waiting for a key (page.waitKey), woken by the next one.
  let wakeOnKey = null, keyTimer = 0;
  function wakeForKey() {
    const wake = wakeOnKey;
    if (!wake) return;
    wakeOnKey = null;
    clearTimeout(keyTimer);
    wake();
  }

  let statsFrom = { time: performance.now(), frames: 0, polls: 0 };
  setInterval(function () {
    if (!showStats) return;
    const now = performance.now();
    const seconds = (now - statsFrom.time) / 1000;
    const fps = (stats.frames - statsFrom.frames) / seconds;
    const pps = (stats.polls - statsFrom.polls) / seconds;
    statsLine.textContent = '  ' + fps.toFixed(0) + ' fps, ' + Math.round(pps) + ' polls/s';
    statsFrom = { time: now, frames: stats.frames, polls: stats.polls };
  }, 1000);

  const channel = new MessageChannel();
  let wakeOnMessage = null;
  channel.port1.onmessage = function () {
    const wake = wakeOnMessage;
    wakeOnMessage = null;
    wake();
  };

  function draw(bytes) {
    context.putImageData(new ImageData(bytes, WIDTH, HEIGHT), 0, 0);
  }

  function stopBlinking() {
    if (blinkTimer) clearInterval(blinkTimer);
    blinkTimer = 0;
  }

  // A runtime error anywhere in the program (a trap, an abort, an exception
  // out of any call the page made into it) leaves it in no state to go on:
  // the page says so, hands it no more keys and never wakes it again.
  let stopped = false;
  function stop(error) {
    if (stopped) return;
    stopped = true;
    keyBuffer = 0;
    stopBlinking();
    if (recording) {
      recording = null;
      recordingNote.hidden = true;
    }
    endedLine.hidden = true;
    restartButton.hidden = true;
    linkButton.hidden = true;
    shareLine.hidden = true;
    page.message(0, 'quolbrin: the program stopped: ' + error);
    setState('error');
  }
  // What escapes the page's own calls: a trap in a key, in the link's
  // query, or in the run before it first waits.
  window.addEventListener('error', function (event) {
    stop(event.error || event.message);
  });
  window.addEventListener('unhandledrejection', function (event) {
    stop(event.reason);
  });

  const page = {
    waitFrame: function (wake) {
      requestAnimationFrame(function () {
        if (!stopped) wake();
      });
    },
    // A message posted to itself comes back at once, without the clamping
    // that timers get. A hidden page waits for a frame instead, which it
    // gets only once it is seen again.
    yieldNow: function (wake) {
      if (document.hidden) {
        page.waitFrame(wake);
        return;
      }
      if (stopped) return;
      wakeOnMessage = wake;
      channel.port2.postMessage(0);
    },
    waitKey: function (wake, milliseconds) {
      if (stopped) return;
      wakeOnKey = wake;
      keyTimer = setTimeout(wakeForKey, milliseconds);
    },
    frameDue: function () {
      if (!frameDue) askFrame();
      return frameDue;
    },
    // Only the rectangles that changed go onto the canvas.
    present: function (bytes, polls, rects) {
      if (rects.length > 0) {
        const image = new ImageData(bytes, WIDTH, HEIGHT);
        for (let i = 0; i < rects.length; i += 4)
          context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      }
      if (recording) recordFrame(bytes, performance.now());
      frameDue = false;
      askFrame();
      stats.frames += 1;
      stats.polls = polls;
    },
    speed: function (text) {
      speedLine.textContent = 'speed ' + (text === 'max' ? 'max' : text + ' polls/s') + ' (PageUp, PageDown)';
    },
    ended: function (how, shown, hidden, polls) {
      stats.polls = polls;
      draw(shown);
      stopBlinking();
      if (hidden) {
        blinkTimer = setInterval(function () {
          draw(Math.floor(performance.now() / BLINK_HALF_PERIOD) % 2 === 0 ? shown : hidden);
        }, BLINK_HALF_PERIOD / 5);
      }
      endedLine.textContent =
        how === 2 ? 'The program has ended: the machine powered off after ' + polls + ' polls.' : 'The program has ended.';
      endedLine.hidden = false;
      restartButton.hidden = false;
      if (recording) {
        recordFrame(shown, performance.now());
        stopRecording();
      }
      setState('ended');
      layout();
    },
    message: function (kind, text) {
      textBox.replaceChildren();
      const box = document.createElement(kind === 0 ? 'div' : 'pre');
      if (kind === 0) box.className = 'error';
      box.textContent = text;
      textBox.appendChild(box);
      layout();
    },
    settled: function (settled) {
      stats.settled = settled;
      stats.settledChanges += 1;
      settledNote.hidden = !settled;
    },
    options: function (scale, withStats) {
      fixedScale = scale;
      showStats = withStats;
      statsLine.textContent = '';
      layout();
    },
  };

  function run() {
    // record-every in the query: the whole run is recorded by polls, as
    // headless, and offered when it ends.
    if (/[?&]record-every=/.test(location.search)) {
      if (!recorder) return loadRecorder().then(run, stop);
      recording = { name: recordingName() };
      recorder.expect();
      recordingNote.hidden = false;
    }
    stopBlinking();
    endedLine.hidden = true;
    restartButton.hidden = true;
    linkButton.hidden = false;
    shareLine.hidden = true;
    textBox.replaceChildren();
    stats.runs += 1;
    setState('running');
    // The query on the heap, not on the stack where ccall puts a string:
    // a long link overran it.
    try {
      const size = Module.lengthBytesUTF8(location.search) + 1;
      const query = Module._malloc(size);
      if (!query) throw new Error('no memory for a query string of ' + size + ' bytes');
      Module.stringToUTF8(location.search, query, size);
      Module.ccall('quolbrin_web_run', 'number', ['number'], [query], { async: true }).then(
        function (status) {
          Module._free(query);
          if (stopped) return;
          if (status !== 0) setState('error');
          else if (stats.state === 'running') setState('help');  // help or version: nothing ran
          if (stats.state !== 'ended') linkButton.hidden = true;
        },
        stop);
    } catch (error) {
      stop(error);
    }
  }

  // The recording that F9 started: its frames chosen by the program's own
  // C++ code, encoded by recorder.js (at the query's record-speed).
  let recording = null;
  let recorder = null;

  // The program offers the recording its frames itself.
  function recordFrame() {}

  function recordingName() {
    return screenshotName().replace(/\.png$/, '.gif');
  }

  function startRecording() {
    recording = { name: recordingName() };
    recordingNote.hidden = false;
    recorder.start(0);
  }

  function stopRecording() {
    const made = recorder.stop();
    const name = recording.name;
    recording = null;
    recordingNote.hidden = true;
    if (!made) return;
    stats.recordings.push({ name: name, frames: made.frames, bytes: made.blob.size });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(made.blob);
    link.download = name;
    link.click();
    setTimeout(function () {
      URL.revokeObjectURL(link.href);
    }, 60000);
  }

  function toggleRecording() {
    if (recording) {
      stopRecording();
      return;
    }
    if (recorder) {
      startRecording();
      return;
    }
    loadRecorder().then(function () {
      if (!recording) startRecording();
    }, function (error) {
      page.message(0, 'quolbrin: cannot record: ' + error);
    });
  }

  function loadRecorder() {
    return import('./recorder.js').then(function (module) {
      const made = module.createRecorder(Module);
      return made.load().then(function () {
        recorder = made;
      });
    });
  }

  function screenshotName() {
    const d = new Date();
    const two = function (n) {
      return String(n).padStart(2, '0');
    };
    return 'quolbrin-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds()) + '.png';
  }

  function saveScreenshot() {
    canvas.toBlob(function (blob) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = screenshotName();
      link.click();
      setTimeout(function () {
        URL.revokeObjectURL(link.href);
      }, 1000);
    }, 'image/png');
  }

  // Browsers and servers differ in the longest address they take; below
  // this every one of them does.
  const LONGEST_LINK = 8192;

  function timeStamp() {
    return screenshotName().slice(0, -4);
  }

  // A link that replays the run so far, copied and shown; a run too long for
  // one is offered as a key file, which the window and the headless program
  // replay (quolbrin --keys-file FILE).
  function shareRun() {
    const query = Module.UTF8ToString(Module._quolbrin_web_link());
    const url = location.origin + location.pathname + (query ? '?' + query : '');
    shareLine.hidden = false;
    if (url.length < LONGEST_LINK) {
      shareNote.textContent = 'Link to this run:';
      shareLink.textContent = url;
      shareLink.href = url;
      shareLink.removeAttribute('download');
      if (navigator.clipboard) navigator.clipboard.writeText(url).then(function () {
        shareNote.textContent = 'Link to this run (copied):';
      }, function () {});
    } else {
      const text = Module.UTF8ToString(Module._quolbrin_web_key_file());
      if (shareLink.href.startsWith('blob:')) URL.revokeObjectURL(shareLink.href);
      shareNote.textContent = 'Too long for a link (' + url.length + ' characters); its key file, for quolbrin --keys-file:';
      shareLink.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      shareLink.download = timeStamp() + '.keys';
      shareLink.textContent = shareLink.download;
    }
    stats.link = url;
    layout();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
  }

  canvas.addEventListener('keydown', function (event) {
    if (!keyBuffer || event.isComposing) return;
    Module.stringToUTF8(event.key, keyBuffer, 64);
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0);
    // The export itself, not ccall: the program is suspended, and ccall
    // would take this call for the end of the run.
    const used = Module._quolbrin_web_key(keyBuffer, modifiers, event.repeat ? 1 : 0);
    // Not from within the handler: the program goes on once it is done.
    if (wakeOnKey) setTimeout(wakeForKey, 0);
    if (used === 0) return;
    event.preventDefault();
    if (used === 2 && !event.repeat) toggleFullscreen();
    if (used === 3 && !event.repeat) saveScreenshot();
    if (used === 4 && !event.repeat) toggleRecording();
  });
  canvas.addEventListener('mousedown', function () {
    canvas.focus();
  });
  canvas.addEventListener('focus', function () {
    focusLine.hidden = true;
  });
  canvas.addEventListener('blur', function () {
    focusLine.hidden = false;
  });
  restartButton.addEventListener('click', function () {
    run();
    canvas.focus();
  });
  linkButton.addEventListener('click', function () {
    shareRun();
    canvas.focus();
  });

  window.quolbrin = {
    stats: function () {
      return Object.assign({ time: performance.now() }, stats);
    },
  };

  window.Module = {
    page: page,
    onRuntimeInitialized: function () {
      keyBuffer = Module._malloc(64);
      canvas.focus();
      if (document.activeElement !== canvas) focusLine.hidden = false;
      run();
    },
    printErr: function (text) {
      console.error(text);
    },
  };
})();
