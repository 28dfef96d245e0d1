// The page's way in: the run started from its query string (RunPage, which
// page_main.cpp calls), and its key events while the program is suspended.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_flow.h"
#include "host/page/web_entry.h"
#include "host/page/web_keys.h"
#include "host/page/web_machine.h"
#include "host/page/web_page.h"
#include "host/page/web_query.h"
#include "host/page/web_recording.h"
#include "services/options/command_line.h"
#include "services/scripted/run_settings.h"
#include "services/view/recording_view.h"

namespace {

WebMachine* running = nullptr;
// The last run's link and key file, kept once it has ended.
std::string endedLink, endedKeyFile;
// Its last picture as --screenshot composes it, and the crop of one.
std::vector<std::uint32_t> endedScreen, shownCrop;
// The query's record-speed and record-scale, for F9's recordings.
double recordSpeed = 1;
int recordScale = 0;  // 0: the format's own
// What quolbrin_web_link and quolbrin_web_key_file last returned.
std::string returned;

void Fail(const std::string& message) {
  quolbrin_page_message(static_cast<int>(PageMessage::Error), ("quolbrin: " + message).c_str());
}

}  // namespace

int RunPage(const char* query, const OptionTable& options, PageParse parse) {
  if (const std::string tooLong = QueryLengthError(query); !tooLong.empty()) {
    Fail(tooLong);
    return 2;
  }
  const PageCommandLine read = parse(QueryArguments(query));
  const ParsedCommandLine& parsed = read.parsed;
  switch (parsed.action) {
    case ParsedCommandLine::Action::UsageError: Fail(parsed.error); return 2;
    case ParsedCommandLine::Action::Help:
      quolbrin_page_message(static_cast<int>(PageMessage::Parameters), PageHelpText(options).c_str());
      return 0;
    case ParsedCommandLine::Action::Version:
      quolbrin_page_message(static_cast<int>(PageMessage::Help), VersionText());
      return 0;
    case ParsedCommandLine::Action::Run: break;
  }
  const Options& o = parsed.options;
  const PageOptions& page = read.page;
  // The options that choose another machine or write files have no meaning
  // in the page.
  if (const OptionRow* foreign = FirstOptionNotFor(parsed, kPageHost)) {
    Fail("option '" + std::string(foreign->name) + "' is not for the web page");
    return 2;
  }
  quolbrin_page_options(page.scale, o.stats ? 1 : 0, o.recordSpeed, static_cast<int>(page.view));
  recordSpeed = o.recordSpeed;
  recordScale = o.recordScale;
  // The page encodes GIF itself and video through the browser's WebCodecs;
  // lossless animated WebP it has no encoder for.
  if (o.recordFormat == RecordingFormat::Webp) {
    Fail("record-format: the page records gif, mp4 or webm, not webp");
    return 2;
  }
  MachineSettings settings = RunSettings(o);
  settings.speed = page.speed;
  settings.fastUntil = page.fastUntil;
  // With record-every in the query the page records the run by polls, as
  // the headless machine would, for a download when it ends.
  bool pollRecording = false;
  for (const OptionRow* row : parsed.given) pollRecording = pollRecording || std::string(row->name) == "--record-every";
  const ScreenCrop crop = quolbrin_page_board_view() ? ScreenCrop::Board : ScreenCrop::Whole;
  if (pollRecording)
    settings.observe.frames = StartPagePollRecording(o.recordSpeed, page.recordEvery, page.recordFrom, o.recordFormat,
                                                     RecordingView{crop, o.recordScale});
  // The status line tells when the board has settled, whatever the options.
  settings.observe.checks = true;
  WebMachine web(std::move(settings));
  running = &web;
  endedLink.clear();
  endedKeyFile.clear();
  web.waitOutHold();
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  // On the heap: the page's stack is small, and Asyncify saves it at every poll.
  const auto program = std::make_unique<Program>(web);
  RunObserved(web, *program, &how);
  running = nullptr;
  if (pollRecording) EndPagePollRecording(web.state);
  endedLink = LinkQuery(web.record(), web.state.sixteenColour, web.state.schedule.polls);
  endedKeyFile = KeyFileText(web.record());
  const std::uint32_t* last = web.screenshot();
  endedScreen.assign(last, last + kScreenWidth * kScreenHeight);
  web.showEnd(how);
  return 0;
}

// `key` is KeyboardEvent.key; modifiers: 1 Ctrl, 2 Alt, 4 Meta. Returns 0
// when the browser may act on the key, 1 when the machine took it, 2 for the
// page's fullscreen key, 3 for its screenshot key and 4 for its recording
// key.
extern "C" EMSCRIPTEN_KEEPALIVE int quolbrin_web_key(const char* key, int modifiers, int repeat) {
  const PageKey k = MapDomKey(key, DomModifiers{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0});
  if (k.kind == PageKey::Kind::Fullscreen) return 2;
  if (k.kind == PageKey::Kind::Screenshot) return 3;
  if (k.kind == PageKey::Kind::Record) return 4;
  if (!running) return 0;
  return running->keyDown(k, repeat != 0) ? 1 : 0;
}

// F9's recording, played `speed` times as fast as the page runs (0: as the
// query's record-speed asks), showing the board's crop with `board`, as
// `format` (a RecordingFormat): the screen as it is now is its first frame.
extern "C" EMSCRIPTEN_KEEPALIVE void quolbrin_web_record_start(double speed, int board, int format) {
  StartPageRecording(speed > 0 ? speed : recordSpeed, static_cast<RecordingFormat>(format),
                     RecordingView{board ? ScreenCrop::Board : ScreenCrop::Whole, recordScale});
  const double now = quolbrin_page_now();
  if (running) OfferPageRecordingFrame(running->state, BlinkPhaseAt(static_cast<std::uint64_t>(now)), now);
}

// Ends it with the screen as it is now; 0 when it held no frame.
extern "C" EMSCRIPTEN_KEEPALIVE int quolbrin_web_record_stop() {
  const double now = quolbrin_page_now();
  if (running) OfferPageRecordingFrame(running->state, BlinkPhaseAt(static_cast<std::uint64_t>(now)), now);
  return StopPageRecording(now) ? 1 : 0;
}

// The query string of a link to the run so far, or to the last run once it
// has ended ("" before any); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quolbrin_web_link() {
  returned =
      running ? LinkQuery(running->record(), running->state.sixteenColour, running->state.schedule.polls) : endedLink;
  return returned.c_str();
}

// The screen of the running program as --screenshot would write it now, or
// the last run's last picture: its crop (the board's, with `board`), RGBA
// bytes 400 rows of CropWidth; null before any run.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* quolbrin_web_screenshot(int board) {
  const std::uint32_t* screen = running ? running->screenshot() : endedScreen.empty() ? nullptr : endedScreen.data();
  if (!screen) return nullptr;
  const ScreenCrop crop = board ? ScreenCrop::Board : ScreenCrop::Whole;
  shownCrop.resize(static_cast<std::size_t>(CropWidth(crop)) * kScreenHeight);
  CropScreen(screen, crop, shownCrop.data());
  return shownCrop.data();
}

// The same run as a key file, for a link too long to be one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quolbrin_web_key_file() {
  returned = running ? KeyFileText(running->record()) : endedKeyFile;
  return returned.c_str();
}
