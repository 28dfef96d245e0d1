#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "screen/key_string.h"
#include "screen/machine.h"
#include "services/pace/screen_damage.h"

// The window's thread and the program's meet only here (WindowLink).
//
// Under the mutex: the input queue, which of the three snapshot buffers is
// whose, and the halt's handshake (parked, in the wake, ended), whose every
// change is told to the halt's condition variable, so that halt() sleeps
// until one comes.
//
// Atomic, so that the looks that come at every visit or every frame take no
// lock: whether inputs are queued (set under the lock, read without it), a
// halt asked, the end posted, how the hold and the stop keys stand (hints
// for the window's keys, relaxed), and whether the window's wake is pending
// (one wake for any number of posts until the window takes).
//
// The program's waits sleep on an eventfd, which every input, a halt and
// the signal handlers write.

// What the window's thread sends the program's: a key typed (the kinds
// that the machine's typing takes), a new speed, and the window's keys
// that act on the run (F9 records, F5 saves the keys), in the order typed.
struct WindowInput {
  enum class Kind { Key, Break, Pause, End, Speed, Record, SaveKeys } kind = Kind::Key;
  KeyString key;            // Key
  std::uint64_t speed = 0;  // Speed
};

// What the window shows of the run, handed from the program's thread to the
// window's: the display as it stood at a frame, the tiles of it that may
// differ from the snapshot taken before, and what the title says.
struct WindowSnapshot {
  WindowSnapshot();

  MachineState::Display display;
  ScreenDamage damage;
  std::int64_t taken = 0;  // nanoseconds of the steady clock (window_clock.h)
  std::uint64_t speed = 0;
  std::uint64_t speedsTaken = 0;  // the Speed inputs taken in by then
  bool recording = false;
  bool settled = false;
  std::string board;  // BoardStatus, as the title shows it
};

// The one meeting point of the window's thread and the program's. Inputs go
// one way in a queue; snapshots the other, through three buffers so that
// neither side copies while holding the lock: the program fills its own,
// and a post makes it the newest. A newest not yet taken is replaced, its
// damage carried into the one that replaces it. Everything else that
// crosses is an atomic flag, or the eventfd that wakes the program's waits.
class WindowLink {
 public:
  WindowLink();
  ~WindowLink();
  WindowLink(const WindowLink&) = delete;
  WindowLink& operator=(const WindowLink&) = delete;

  // The window's thread.

  // Queues `input` and wakes the program's thread if it waits.
  void send(const WindowInput& input);
  // The newest snapshot posted since the last take, or null; it stays the
  // window's until the next take.
  WindowSnapshot* take();
  // The program's end has been posted (ended()).
  bool programEnded() const { return ended_.load(std::memory_order_acquire); }
  // What the program's thread told at its last look: a hold waits for its
  // releasing key; a break, pause or end is under way.
  bool holdWaiting() const { return holdWaiting_.load(std::memory_order_relaxed); }
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
  // How the program's thread wakes the window's wait: called after every
  // post and at the end, from the program's thread, at most once until the
  // window takes a snapshot or sees the end. Set before the program starts.
  void onPost(void (*wakeWindow)(void*), void* data) {
    wake_ = wakeWindow;
    wakeData_ = data;
  }
  // Stops the program's thread for good at its next look, and returns once
  // it has stopped there or is inside the wake: the run may then be ended
  // from this thread. For the window's end without a display.
  void halt();

  // The program's thread.

  // Whether inputs are queued: a load, for the program's frequent looks.
  bool inputWaiting() const { return inputWaiting_.load(std::memory_order_acquire); }
  // Moves the queued inputs into `into` (emptied first), oldest first.
  void takeInputs(std::vector<WindowInput>& into);
  // The snapshot that the program fills next; its damage is empty.
  WindowSnapshot& back() { return *buffers_[back_]; }
  // Makes back() the newest snapshot and wakes the window.
  void post();
  // The program has ended: no snapshot comes after; wakes the window.
  void ended();
  // Sleeps until `deadline` (nanoseconds of the steady clock), or until an
  // input comes, a halt is asked or a signal arrives; returns at once if an
  // input or a halt is there.
  void waitUntil(std::int64_t deadline);
  // What the waits sleep on: an eventfd that every input writes to, and
  // that the signal handlers may write to as well (WakeOnSignal).
  int wakeFd() const { return wakeFd_; }
  // Tells the window's thread how the hold and the stop keys stand.
  void tell(bool holdWaiting, bool stopping) {
    holdWaiting_.store(holdWaiting, std::memory_order_relaxed);
    stopping_.store(stopping, std::memory_order_relaxed);
  }
  // Parks the program's thread for good once halt() has asked it.
  void parkIfHalted() {
    if (halting_.load(std::memory_order_acquire)) park();
  }

 private:
  void wake(bool always);
  // The program's thread goes into the window's wake, or comes out of it.
  void markInWake(bool in);
  void wakeProgram();
  [[noreturn]] void park();

  // Under the lock.
  std::mutex mutex_;
  std::vector<WindowInput> inputs_;
  std::unique_ptr<WindowSnapshot> buffers_[3];
  int back_ = 0, newest_ = 1, front_ = 2;
  bool newestUntaken_ = false;
  // The halt's handshake: each set under the lock and told to haltWaits_;
  // ended_ is atomic besides, for the window's lock-free look.
  std::condition_variable haltWaits_;
  bool parked_ = false, inWake_ = false;
  std::atomic<bool> ended_{false};

  // Atomic, for the looks that come too often to lock.
  std::atomic<bool> inputWaiting_{false}, halting_{false};
  std::atomic<bool> holdWaiting_{false}, stopping_{false};
  std::atomic<bool> wakePending_{false};
  int wakeFd_;
  void (*wake_)(void*) = nullptr;
  void* wakeData_ = nullptr;
};
