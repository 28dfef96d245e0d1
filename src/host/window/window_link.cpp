#include "host/window/window_link.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <utility>

WindowSnapshot::WindowSnapshot() {
  // Sized as the machine's, so that filling it never allocates.
  for (auto& page : display.pages) page.assign(kScreenWidth * kScreenHeight, 0);
  board.reserve(128);
}

WindowLink::WindowLink() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  for (auto& buffer : buffers_) buffer = std::make_unique<WindowSnapshot>();
  inputs_.reserve(64);
}

WindowLink::~WindowLink() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void WindowLink::wakeProgram() {
  const std::uint64_t one = 1;
  // Full only after 2^64 - 2 wakes not yet taken: the wait ends anyway.
  if (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0) return;
}

void WindowLink::send(const WindowInput& input) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inputs_.push_back(input);
    inputWaiting_.store(true, std::memory_order_release);
  }
  wakeProgram();
}

WindowSnapshot* WindowLink::take() {
  // Cleared first: a post after this wakes the window again.
  wakePending_.store(false, std::memory_order_release);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!newestUntaken_) return nullptr;
  std::swap(front_, newest_);
  newestUntaken_ = false;
  return buffers_[front_].get();
}

void WindowLink::takeInputs(std::vector<WindowInput>& into) {
  into.clear();
  const std::lock_guard<std::mutex> lock(mutex_);
  // Swapped, not copied: both keep their capacity.
  std::swap(into, inputs_);
  inputWaiting_.store(false, std::memory_order_release);
}

void WindowLink::post() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (newestUntaken_) buffers_[back_]->damage.add(buffers_[newest_]->damage);
    std::swap(back_, newest_);
    newestUntaken_ = true;
  }
  buffers_[back_]->damage.clear();
  wake(false);
}

void WindowLink::ended() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_.store(true, std::memory_order_release);
  }
  haltWaits_.notify_all();
  wake(true);
}

void WindowLink::wake(bool always) {
  if (!wake_ || (wakePending_.exchange(true, std::memory_order_acq_rel) && !always)) return;
  markInWake(true);
  wake_(wakeData_);
  markInWake(false);
  parkIfHalted();
}

void WindowLink::markInWake(bool in) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inWake_ = in;
  }
  if (in) haltWaits_.notify_all();
}

void WindowLink::waitUntil(std::int64_t deadline) {
  for (;;) {
    if (inputWaiting_.load(std::memory_order_acquire) || halting_.load(std::memory_order_acquire)) break;
    const std::int64_t left = deadline - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count();
    if (left <= 0) break;
    const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd wake{wakeFd_, POLLIN, 0};
    const int ready = ppoll(&wake, wakeFd_ >= 0 ? 1 : 0, &timeout, nullptr);
    if (ready > 0) {
      std::uint64_t count = 0;
      if (read(wakeFd_, &count, sizeof count) < 0) break;
    }
    // A wake, or a signal (whose handler may have written the wake), ends the
    // wait: the caller's next look takes the input or delivers the signal.
    if (ready != 0) break;
  }
  parkIfHalted();
}

void WindowLink::halt() {
  std::unique_lock<std::mutex> lock(mutex_);
  halting_.store(true, std::memory_order_release);
  wakeProgram();
  // A program's thread inside the wake may be held there by the lost
  // display for good; it parks if it ever comes out. Each of the three is
  // set under the lock and told to this wait.
  haltWaits_.wait(lock, [this] { return parked_ || inWake_ || ended_.load(std::memory_order_acquire); });
}

void WindowLink::park() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    parked_ = true;
  }
  haltWaits_.notify_all();
  for (;;) pause();
}
