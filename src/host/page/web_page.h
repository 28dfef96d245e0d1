#pragma once
#include <cstdint>

// What the page's script (web/quolbrin_library.js) does for the web machine.
// The three waits suspend the program (Asyncify) until the browser calls back.
extern "C" {
double quolbrin_page_now();  // milliseconds, performance.now()
void quolbrin_page_wait_frame();
void quolbrin_page_yield();
// Until a key is pressed on the page or `milliseconds` have passed, with no
// frames in between: what the program waits for when it only waits.
void quolbrin_page_wait_key(double milliseconds);
int quolbrin_page_frame_due();  // a frame has been drawn since the last present
// 640 x 400 pixels of RGBA bytes, row by row, of which only `count`
// rectangles changed since the last present: x, y, width, height each.
void quolbrin_page_present(const std::uint32_t* rgba, double polls, const std::int32_t* rects, int count);
void quolbrin_page_speed(const char* text);
void quolbrin_page_local_time(std::int32_t* fields);  // hour, minute, second, hundredths
// `hidden` is the screen in the blink's hidden phase, or null when nothing
// blinks.
void quolbrin_page_ended(int how, const std::uint32_t* shown, const std::uint32_t* hidden, double polls);
void quolbrin_page_message(int kind, const char* text);
// `recordSpeed`: the query's record-speed, which F9's recordings play at;
// `view`: PageView, the query's view.
void quolbrin_page_options(int scale, int stats, double recordSpeed, int view);
// 1 while the page shows the board view, whose crop its recordings and
// screenshots show too; 0 for the whole screen.
int quolbrin_page_board_view();
// 1 while the board is settled (the observer's last check), 0 otherwise.
void quolbrin_page_settled(int settled);
// BoardStatus: the rule window, polls, live cells and fate ("" before the board).
void quolbrin_page_board(const char* text);
// Where the program is (PagePhase), whenever that changes: the page's
// gestures mean a key only where the program reads one.
void quolbrin_page_phase(int phase);
}

// quolbrin_page_ended's `how`.
enum class PageEnd { Ended = 0, Break = 1, PoweredOff = 2 };
// quolbrin_page_phase's `phase`, as ProgramPhase has them.
enum class PagePhase { Title = 0, Board = 1, QuitPrompt = 2, Ended = 3 };
// quolbrin_page_message's `kind`.
// Help is text as it is; Parameters the query's, as PageHelpText gives them,
// for the page's help.
enum class PageMessage { Error = 0, Help = 1, Parameters = 2 };
