// The page's side of the web machine (src/host/page/web_page.h). Each function
// hands over to Module.page, which web/page.js sets up before the program
// loads.
mergeInto(LibraryManager.library, {
  quolbrin_page_now: function () {
    return performance.now();
  },
  // The three waits suspend the program; the list of them is in
  // ASYNCIFY_IMPORTS (web/CMakeLists.txt).
  quolbrin_page_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitFrame(wakeUp);
    });
  },
  quolbrin_page_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.yieldNow(wakeUp);
    });
  },
  quolbrin_page_wait_key: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitKey(wakeUp, milliseconds);
    });
  },
  quolbrin_page_frame_due: function () {
    return Module.page.frameDue() ? 1 : 0;
  },
  quolbrin_page_present: function (rgba, polls, rects, count) {
    Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 400 * 4), polls,
                        HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
  },
  // The recordings: the frames the C++ FrameChooser picked, to
  // web/recorder.js; `which` tells F9's (0) from the whole run's (1), and
  // `format` is the program's RecordingFormat (0 GIF, 2 MP4, 3 WebM).
  quolbrin_page_record_begin: function (which, global, format, width, height) {
    return Module.recorder.begin(which, HEAPU32.subarray(global >> 2, (global >> 2) + 24), format, width, height) ? 1 : 0;
  },
  quolbrin_page_record_frame: function (which, left, top, width, height, indices, transparent, local, delay) {
    Module.recorder.frame(which, left, top, width, height, HEAPU8.subarray(indices, indices + width * height),
                          transparent !== 0, local ? HEAPU32.subarray(local >> 2, (local >> 2) + 24) : null, delay);
  },
  quolbrin_page_speed: function (text) {
    Module.page.speed(UTF8ToString(text));
  },
  quolbrin_page_local_time: function (fields) {
    var now = new Date();
    HEAP32[fields >> 2] = now.getHours();
    HEAP32[(fields >> 2) + 1] = now.getMinutes();
    HEAP32[(fields >> 2) + 2] = now.getSeconds();
    HEAP32[(fields >> 2) + 3] = Math.floor(now.getMilliseconds() / 10);
  },
  quolbrin_page_ended: function (how, shown, hidden, polls) {
    // Copies: the machine's buffers go with it.
    var size = 640 * 400 * 4;
    var copy = function (p) {
      return p ? new Uint8ClampedArray(HEAPU8.buffer, p, size).slice() : null;
    };
    Module.page.ended(how, copy(shown), copy(hidden), polls);
  },
  quolbrin_page_message: function (kind, text) {
    Module.page.message(kind, UTF8ToString(text));
  },
  quolbrin_page_options: function (scale, stats, recordSpeed, view) {
    Module.page.options(scale, stats !== 0, recordSpeed, view);
  },
  quolbrin_page_board_view: function () {
    return Module.page.boardView() ? 1 : 0;
  },
  quolbrin_page_settled: function (settled) {
    Module.page.settled(settled !== 0);
  },
  quolbrin_page_board: function (text) {
    Module.page.board(UTF8ToString(text));
  },
  quolbrin_page_phase: function (phase) {
    Module.page.phase(phase);
  },
});
