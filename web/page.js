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
  const boardNote = document.getElementById('board');
  const recordingNote = document.getElementById('recording');
  const runRecordingNote = document.getElementById('recording-run');
  const focusLine = document.getElementById('focus');
  const endedLine = document.getElementById('ended');
  const restartButton = document.getElementById('restart');
  const linkButton = document.getElementById('link');
  const shareLine = document.getElementById('share');
  const shareNote = document.getElementById('share-note');
  const shareLink = document.getElementById('share-link');
  const textBox = document.getElementById('text');
  const shotButton = document.getElementById('shot');
  // How many times as fast as the run F9's recordings play: the query's
  // record-speed until another is chosen.
  const lapseChoice = document.getElementById('lapse-choice');
  const lapse = document.getElementById('lapse');
  // What F9 records: GIF, or MP4 or WebM where the browser has WebCodecs.
  const formatChoice = document.getElementById('format-choice');
  const recordAs = document.getElementById('record-as');
  const keysButton = document.getElementById('show-keys');
  const keysPad = document.getElementById('keys');
  const announcer = document.getElementById('announce');
  const promptKeys = document.getElementById('prompt-keys');
  const viewButton = document.getElementById('view');
  const viewKey = document.querySelector('#keys button[data-action="view"]');

  // Where the program is, as it tells the page: what a gesture means.
  const PHASES = ['title', 'board', 'prompt', 'ended'];
  let programPhase = 'title';
  let fixedScale = 0;
  let showStats = false;
  let frameDue = false;
  let keyBuffer = 0;
  let blinkTimer = 0;
  // What the tests and the stats line read.
  const stats = {
    frames: 0, polls: 0, state: 'loading', phase: 'title', runs: 0, settled: false, settledChanges: 0, recordings: [], announced: [],
  };

  // What the aria-live region says: only a change of state, and at most one
  // a second, however often the status line changes (at full speed the
  // settled note comes and goes many times a second). The latest state
  // waits out the second; states that came and went within it are not said.
  let announced = '', announcedAt = -Infinity, announceTimer = 0;
  function stateText() {
    if (stats.state === 'ended') return endedLine.textContent;
    if (stats.state !== 'running') return '';
    return 'Running' + (settledNote.hidden ? '' : settledNote.textContent) + (keyRecording || runRecording ? ', recording' : '');
  }
  function announce() {
    if (announceTimer) return;
    const wait = announcedAt + 1000 - performance.now();
    if (wait > 0) {
      announceTimer = setTimeout(function () {
        announceTimer = 0;
        announce();
      }, wait);
      return;
    }
    const text = stateText();
    if (!text || text === announced) return;
    announced = text;
    announcedAt = performance.now();
    announcer.textContent = text;
    stats.announced.push({ text: text, time: announcedAt });
  }

  // What the fate means for the user, in the window title's words. Every
  // rule window needs a live neighbour to make a cell live, so an empty
  // board stays empty; a settled one that still has cells may come to life
  // again when the arrows move the window of counts.
  function sayFate() {
    const died = /, died$/.test(boardNote.textContent);
    settledNote.textContent = died ? ': no rule window brings it back' : ', settled: moving the rule window may change it';
    settledNote.hidden = !died && !stats.settled;
  }

  function setState(state) {
    stats.state = state;
    document.body.dataset.state = state;
    announce();
  }
  setState('loading');

  // The speed, and the controls that change it on this device: the touch
  // keys' names where they are shown, the keyboard's otherwise.
  let speedText = '';
  function saySpeed() {
    if (!speedText) return;
    const keys = document.body.classList.contains('keys-on') ? ' (Faster, Slower)' : ' (PageUp, PageDown)';
    speedLine.textContent = 'speed ' + (speedText === 'max' ? 'max' : speedText + ' polls/s') + keys;
  }

  // Link and Screenshot under the screen, unless the touch keys have them.
  let runButtons = false;
  function showRunButtons(on) {
    runButtons = on;
    const keysOn = document.body.classList.contains('keys-on');
    linkButton.hidden = shotButton.hidden = !on || keysOn;
    viewButton.hidden = !boardViewable || !on || keysOn;
  }

  // The touch keys: on a touch screen, and elsewhere when asked for.
  const coarse = window.matchMedia('(pointer: coarse)');
  let keysAsked = null;  // null: as the pointer has it
  function showKeys() {
    const on = keysAsked === null ? coarse.matches : keysAsked;
    document.body.classList.toggle('keys-on', on);
    keysButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    saySpeed();
    showRunButtons(runButtons);
    layout();
  }
  coarse.addEventListener('change', showKeys);
  keysButton.addEventListener('click', function () {
    keysAsked = !document.body.classList.contains('keys-on');
    showKeys();
  });

  // The canvas as large as the viewport takes beside what must stay in
  // view (the heading, the status line, the row of buttons, and the touch
  // keys when they stand beside it): the largest whole number of device
  // pixels per screen pixel, so that every pixel is drawn alike, or where
  // not even one CSS pixel fits, scaled down, pixelated. The lines that come and go
  // below (the share link, messages) are not counted, so the screen does
  // not jump when they appear.
  function layout() {
    chooseView();
    const stage = document.getElementById('stage');
    const beside = document.body.classList.contains('keys-on') && window.innerWidth > window.innerHeight;
    // The board view's crop has black beside the board: it may take the
    // page's margins too.
    const width = Math.max(1, (beside ? window.innerWidth - keysPad.offsetWidth - 24 : document.documentElement.clientWidth) -
                                  (boardShown && !beside ? 0 : 8));
    // The lines under the screen wrap in the stage's width: set first, measured after.
    stage.style.maxWidth = beside ? width + 'px' : '';
    // The touch keys under the screen, in portrait, stay in view too.
    const below = document.body.classList.contains('keys-on') && !beside ? keysPad.offsetHeight + 8 : 0;
    const room = document.querySelector('header').offsetHeight + document.getElementById('status').offsetHeight +
        document.getElementById('message').offsetHeight - textBox.offsetHeight + below + 24;
    size(width, Math.max(1, window.innerHeight - room));
    // What the sums missed (a line that wrapped once the screen changed
    // size) comes off the screen's height: the controls stay in view.
    for (let tries = 0; tries < 3; ++tries) {
      const lowest = Math.max(document.getElementById('message').getBoundingClientRect().bottom - textBox.offsetHeight,
                              below ? keysPad.getBoundingClientRect().bottom : 0) + window.scrollY;
      const over = lowest + 8 - window.innerHeight;
      if (over <= 0.5 || fixedScale) break;
      size(width, Math.max(1, canvas.getBoundingClientRect().height - over));
    }
  }

  // The canvas as large as `width` by `height` CSS pixels take.
  function size(width, height) {
    const ratio = window.devicePixelRatio || 1;
    // A phone's several device pixels to a CSS pixel would make whole
    // numbers of them leave much of a narrow screen empty: below one CSS
    // pixel per screen pixel the screen fills the width instead.
    const shown = boardShown ? BOARD.width : WIDTH;
    const css = Math.min(width / shown, height / HEIGHT);
    // The board view is for a phone's narrow screen, which it fills: whole
    // device pixels only where they cost it next to nothing.
    const devicePixels = Math.floor(css * ratio);
    const whole = fixedScale > 0 || (boardShown ? devicePixels >= 1 && devicePixels >= 0.97 * css * ratio : css >= 1);
    let cssWidth;
    if (fixedScale) cssWidth = (shown * fixedScale) / ratio;
    else if (whole) cssWidth = (shown * Math.max(1, Math.floor(css * ratio))) / ratio;
    else cssWidth = Math.floor(shown * css);
    canvas.dataset.scale = whole ? 'whole' : 'fraction';
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = (cssWidth * HEIGHT) / shown + 'px';
  }

  // The board view: the board's columns of the screen alone, at its whole
  // height (the program's crop for recordings and screenshots, x 120 to
  // 491), where the browser can show part of a canvas (object-view-box);
  // the canvas itself keeps the whole screen. On a narrow portrait touch
  // screen unless the query or the View control chose.
  const BOARD = { left: 120, width: 372 };  // kBoardCropLeft, kBoardCropWidth
  const boardViewable = window.CSS && CSS.supports('object-view-box', 'inset(0px)');
  let viewAsked = 0;  // PageView: 0 as the screen suits, 1 the board, 2 the screen
  let boardShown = false;
  function chooseView() {
    const narrow = coarse.matches && window.innerWidth <= 600 && window.innerHeight > window.innerWidth;
    boardShown = boardViewable && (viewAsked === 1 || (viewAsked === 0 && narrow));
    canvas.classList.toggle('board', boardShown);
    stats.view = boardShown ? 'board' : 'screen';
    for (const control of [viewButton, viewKey]) {
      control.setAttribute('aria-pressed', boardShown ? 'true' : 'false');
      control.hidden = !boardViewable;
    }
    viewButton.hidden = !boardViewable || !runButtons || document.body.classList.contains('keys-on');
  }
  function toggleView() {
    viewAsked = boardShown ? 2 : 1;
    layout();
  }


  // Again a frame later: a phone's browser may zoom out while the old,
  // wider layout still overflows, and report that viewport at the event.
  window.addEventListener('resize', function () {
    layout();
    requestAnimationFrame(layout);
  });
  // And whenever a line under the screen changes height, as the status
  // line's polls grow a digit or a note comes: at no moment of a run may
  // it push a control off the screen.
  if (window.ResizeObserver) {
    // At the next frame, not within the observer's delivery, where a change
    // of size would be an error of the page's.
    let due = false;
    const watch = new ResizeObserver(function () {
      if (due) return;
      due = true;
      requestAnimationFrame(function () {
        due = false;
        layout();
      });
    });
    for (const id of ['status', 'message', 'keys']) watch.observe(document.getElementById(id));
  }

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

  // The stats line: the last second's rates while the run goes on, and the
  // whole run's once it has ended (a run shorter than a second has no last
  // second, and one that has ended makes no more frames).
  let statsFrom = { time: performance.now(), frames: 0, polls: 0 };
  let runFrom = statsFrom;
  function showRates(from, now) {
    const seconds = Math.max(now - from.time, 1) / 1000;
    const fps = (stats.frames - from.frames) / seconds;
    const pps = (stats.polls - from.polls) / seconds;
    statsLine.textContent = ', ' + fps.toFixed(0) + ' fps, ' + Math.round(pps) + ' polls/s';
  }
  function startRates() {
    statsFrom = runFrom = { time: performance.now(), frames: stats.frames, polls: 0 };
    statsLine.textContent = '';
  }
  setInterval(function () {
    if (!showStats || stats.state !== 'running') return;
    const now = performance.now();
    showRates(statsFrom, now);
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
    keyRecording = runRecording = null;
    recordingNote.hidden = runRecordingNote.hidden = true;
    endedLine.hidden = true;
    restartButton.hidden = true;
    showRunButtons(false);
    lapseChoice.hidden = formatChoice.hidden = true;
    shareLine.hidden = true;
    promptKeys.hidden = true;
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
      frameDue = false;
      askFrame();
      stats.frames += 1;
      stats.polls = polls;
    },
    speed: function (text) {
      speedText = text;
      saySpeed();
    },
    ended: function (how, shown, hidden, polls) {
      stats.polls = polls;
      if (showStats) showRates(runFrom, performance.now());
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
      page.phase(PHASES.indexOf('ended'));
      // Both recordings end with the run, F9's first.
      if (keyRecording) stopKeyRecording();
      if (runRecording) {
        const name = runRecording.name;
        runRecording = null;
        runRecordingNote.hidden = true;
        offer(name, recorder.take());
      }
      setState('ended');
      layout();
    },
    message: function (kind, text) {
      textBox.replaceChildren();
      if (kind === 2) {
        showHelp(text);
        return;
      }
      const box = document.createElement(kind === 0 ? 'div' : 'pre');
      if (kind === 0) box.className = 'error';
      box.textContent = text;
      textBox.appendChild(box);
      layout();
    },
    board: function (text) {
      boardNote.textContent = text ? ', ' + text : '';
      sayFate();
    },
    settled: function (settled) {
      stats.settled = settled;
      stats.settledChanges += 1;
      sayFate();
      announce();
    },
    boardView: function () {
      return boardShown;
    },
    phase: function (phase) {
      programPhase = PHASES[phase] || 'title';
      document.body.dataset.phase = programPhase;
      stats.phase = programPhase;
      promptKeys.hidden = programPhase !== 'prompt';
    },
    options: function (scale, withStats, recordSpeed, view) {
      fixedScale = scale;
      viewAsked = view;
      chooseView();
      showStats = withStats;
      chooseLapse(recordSpeed);
      startRates();
      layout();
    },
  };

  // ?help: the keys and gestures, and the query's parameters from the
  // program's own table, one "name<TAB>VALUE<TAB>help" a line.
  function showHelp(rows) {
    const help = document.getElementById('help-page').content.cloneNode(true);
    const list = help.querySelector('.parameters');
    for (const row of rows.split('\n')) {
      if (!row) continue;
      const [name, value, words] = row.split('\t');
      const term = document.createElement('dt');
      const code = document.createElement('code');
      code.textContent = value ? name + '=' + value : name;
      term.appendChild(code);
      const meaning = document.createElement('dd');
      meaning.textContent = words;
      list.append(term, meaning);
    }
    textBox.appendChild(help);
    layout();
  }

  // The time-lapse menu shows the query's record-speed, in force until
  // another is chosen; one that the menu lacks gets an entry of its own.
  function chooseLapse(speed) {
    const value = String(speed);
    let entry = Array.from(lapse.options).find(function (o) {
      return o.value === value;
    });
    if (!entry) {
      entry = new Option(value + '\u00d7', value);
      const after = Array.from(lapse.options).find(function (o) {
        return Number(o.value) > speed;
      });
      lapse.add(entry, after || null);
    }
    lapse.value = value;
  }

  function run() {
    // record-every in the query: the whole run is recorded by polls, as
    // headless, and offered when it ends, whatever F9 records meanwhile.
    if (/[?&]record-every=/.test(location.search)) {
      if (!recorder) return loadRecorder().then(run, stop);
      runRecording = { name: recordingName('-run') };
      recorder.expect();
      runRecordingNote.hidden = false;
    }
    stopBlinking();
    endedLine.hidden = true;
    restartButton.hidden = true;
    showRunButtons(true);
    lapseChoice.hidden = formatChoice.hidden = false;
    shareLine.hidden = true;
    textBox.replaceChildren();
    stats.runs += 1;
    stats.polls = 0;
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
          if (stats.state !== 'ended') {
            showRunButtons(false);
            lapseChoice.hidden = formatChoice.hidden = true;
            layout();
          }
        },
        stop);
    } catch (error) {
      stop(error);
    }
  }

  // The page's two recordings, their frames chosen by the program's own
  // C++ code and encoded by recorder.js: F9's (at the time-lapse chosen, or
  // the query's record-speed), and the whole run's that record-every in the
  // query asks for. F9 starts and stops only its own.
  let keyRecording = null;  // { name, started: false while the encoder loads }
  let runRecording = null;  // { name }
  let recorder = null, recorderLoading = null;

  function recordingName(suffix) {
    return screenshotName().replace(/\.png$/, (suffix || '') + '.gif');
  }

  // A recording as a download, named for its format; nothing when it held
  // no frame. A video is finished by the browser's encoder a little later.
  function offer(gifName, taken) {
    Promise.resolve(taken).then(function (made) {
      if (made) download(gifName.replace(/\.gif$/, made.extension), made);
      if (made && made.cut) page.message(0, 'quolbrin: ' + made.cut);
    }, function (error) {
      page.message(0, 'quolbrin: cannot record: ' + error);
    });
  }

  function download(name, made) {
    stats.recordings.push({ name: name, frames: made.frames, bytes: made.blob.size });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(made.blob);
    link.download = name;
    link.click();
    setTimeout(function () {
      URL.revokeObjectURL(link.href);
    }, 60000);
  }

  function stopKeyRecording() {
    const ending = keyRecording;
    keyRecording = null;
    recordingNote.hidden = true;
    announce();
    // Stopped before the encoder came: nothing was recorded.
    if (ending.started) offer(ending.name, recorder.stop());
  }

  // F9: presses that come while the encoder loads only change whether it
  // starts once it is there.
  function toggleRecording() {
    if (keyRecording) {
      stopKeyRecording();
      return;
    }
    const starting = { name: recordingName(), started: false };
    keyRecording = starting;
    recordingNote.hidden = false;
    announce();
    loadRecorder().then(function () {
      if (keyRecording !== starting || stopped) return;
      starting.started = true;
      recorder.start(Number(lapse.value), boardShown, Number(recordAs.value));
    }, function (error) {
      if (keyRecording === starting) {
        keyRecording = null;
        recordingNote.hidden = true;
        announce();
      }
      page.message(0, 'quolbrin: cannot record: ' + error);
    });
  }

  // One encoder for the page, however many presses ask for it at once.
  function loadRecorder() {
    if (recorder) return Promise.resolve(recorder);
    if (!recorderLoading) {
      recorderLoading = import('./recorder.js').then(function (module) {
        const made = module.createRecorder(Module);
        return made.load().then(function () {
          recorder = made;
          return made;
        });
      });
      recorderLoading.catch(function () {
        recorderLoading = null;  // tried again at the next press
      });
    }
    return recorderLoading;
  }

  function screenshotName() {
    const d = new Date();
    const two = function (n) {
      return String(n).padStart(2, '0');
    };
    return 'quolbrin-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds()) + '.png';
  }

  // The picture that --screenshot writes for the same run at this poll:
  // composed by the program, not read off the canvas, which may be a frame
  // behind or show blinking text hidden. The canvas's PNG encoder keeps
  // every pixel of an opaque image as it is (the page test compares it with
  // the native screenshot's).
  function saveScreenshot() {
    // Cropped by the program as --screenshot-crop crops, the board's
    // columns in the board view.
    const width = boardShown ? BOARD.width : WIDTH;
    const pointer = Module._quolbrin_web_screenshot(boardShown ? 1 : 0);
    if (!pointer) return;
    const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pointer, width * HEIGHT * 4).slice();
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = HEIGHT;
    picture.getContext('2d', { alpha: false }).putImageData(new ImageData(bytes, width, HEIGHT), 0, 0);
    picture.toBlob(function (blob) {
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

  // The page's one typing path, for the keyboard and the touch keys alike:
  // `key` as KeyboardEvent.key names it, modifiers 1 Ctrl, 2 Alt, 4 Meta.
  // What the program takes goes into the run's keys, and so into its link.
  // Returns whether the key was used.
  function typeKey(key, modifiers, repeat) {
    if (!keyBuffer) return false;
    Module.stringToUTF8(key, keyBuffer, 64);
    // The export itself, not ccall: the program is suspended, and ccall
    // would take this call for the end of the run.
    const used = Module._quolbrin_web_key(keyBuffer, modifiers, repeat ? 1 : 0);
    // Not from within the handler: the program goes on once it is done.
    if (wakeOnKey) setTimeout(wakeForKey, 0);
    if (used === 2 && !repeat) toggleFullscreen();
    if (used === 3 && !repeat) saveScreenshot();
    if (used === 4 && !repeat) toggleRecording();
    return used !== 0;
  }

  canvas.addEventListener('keydown', function (event) {
    // Tab and Shift+Tab move the focus on, so that the keyboard can leave
    // the screen for the buttons: the program never needs a Tab.
    if (event.isComposing || event.key === 'Tab') return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0);
    if (typeKey(event.key, modifiers, event.repeat)) event.preventDefault();
  });
  // A touch key types as its physical key does. A tap or a click gives the
  // keyboard back to the screen; a key pressed from the keyboard (Tab to
  // it, then Enter) keeps the focus where the user put it.
  keysPad.addEventListener('click', function (event) {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.action === 'link') {
      if (runButtons) shareRun();
    } else if (button.dataset.action === 'view') {
      toggleView();
    } else {
      typeKey(button.dataset.key, button.hasAttribute('data-ctrl') ? 1 : 0, false);
    }
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
  });
  viewButton.addEventListener('click', function (event) {
    toggleView();
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
  });
  shotButton.addEventListener('click', function (event) {
    saveScreenshot();
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
  });
  // Gestures on the screen, for a finger or a pen (a mouse clicks, which
  // gives the screen the keyboard): at the title a touch is a key, the
  // small board as "Any key" is; on the board a swipe is an arrow and a long
  // press Esc, which also answers the quit prompt. Each types through
  // typeKey, so that it is part of the run's keys as a touch key is.
  const SWIPE = 30;         // CSS pixels: a shorter move is a tap
  const STILL = 12;         // CSS pixels a long press may wander
  const LONG_PRESS = 500;   // milliseconds
  let gesture = null;
  function endGesture() {
    if (gesture) clearTimeout(gesture.timer);
    gesture = null;
  }
  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse' || !event.isPrimary) return;
    endGesture();
    const started = { id: event.pointerId, x: event.clientX, y: event.clientY, timer: 0, pressed: false };
    gesture = started;
    if (programPhase === 'board' || programPhase === 'prompt') {
      started.timer = setTimeout(function () {
        started.pressed = true;
        typeKey('Escape', 0, false);
      }, LONG_PRESS);
    }
  });
  canvas.addEventListener('pointermove', function (event) {
    if (!gesture || event.pointerId !== gesture.id) return;
    if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) > STILL) clearTimeout(gesture.timer);
  });
  canvas.addEventListener('pointerup', function (event) {
    if (!gesture || event.pointerId !== gesture.id) return;
    const done = gesture;
    endGesture();
    if (done.pressed) return;
    const dx = event.clientX - done.x, dy = event.clientY - done.y;
    if (programPhase === 'title') {
      typeKey(' ', 0, false);
    } else if (programPhase === 'board' && Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE) {
      if (Math.abs(dx) > Math.abs(dy)) typeKey(dx > 0 ? 'ArrowRight' : 'ArrowLeft', 0, false);
      else typeKey(dy < 0 ? 'ArrowUp' : 'ArrowDown', 0, false);
    }
  });
  canvas.addEventListener('pointercancel', endGesture);
  // A long press is Esc, not the browser's menu for the picture.
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  // The quit prompt's answers as buttons over the screen.
  promptKeys.addEventListener('click', function (event) {
    const button = event.target.closest('button');
    if (!button) return;
    typeKey(button.dataset.key, 0, false);
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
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
    canvas.focus({ preventScroll: true });
  });

  window.quolbrin = {
    stats: function () {
      return Object.assign({ time: performance.now() }, stats);
    },
  };

  showKeys();
  import('./video_recorder.js').then(function (video) {
    return video.offerFormats(recordAs, document.getElementById('no-video'), location.search);
  }).catch(function (error) {
    console.error('quolbrin: GIF only: ' + error);
  });

  // The site cached for offline use (sw.js); a page opened from a file or
  // an insecure origin has no service worker and runs without.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.error('quolbrin: no offline copy: ' + error);
    });
  }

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
