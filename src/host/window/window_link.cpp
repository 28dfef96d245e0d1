#include "host/window/window_link.h"

#include <chrono>
#include <utility>

WindowSnapshot::WindowSnapshot() {
  // Sized as the machine's, so that filling it never allocates.
  for (auto& page : display.pages) page.assign(kScreenWidth * kScreenHeight, 0);
  board.reserve(128);
}

WindowLink::WindowLink() {
  for (auto& buffer : buffers_) buffer = std::make_unique<WindowSnapshot>();
  inputs_.reserve(64);
}

void WindowLink::send(const WindowInput& input) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inputs_.push_back(input);
    inputWaiting_.store(true, std::memory_order_release);
  }
  programWakes_.notify_one();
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
  ended_.store(true, std::memory_order_release);
  wake(true);
}

void WindowLink::wake(bool always) {
  if (!wake_ || (wakePending_.exchange(true, std::memory_order_acq_rel) && !always)) return;
  inWake_.store(true, std::memory_order_release);
  wake_(wakeData_);
  inWake_.store(false, std::memory_order_release);
  parkIfHalted();
}

void WindowLink::waitUntil(std::int64_t deadline) {
  const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(deadline)};
  std::unique_lock<std::mutex> lock(mutex_);
  programWakes_.wait_until(lock, until, [this] {
    return inputWaiting_.load(std::memory_order_relaxed) || halting_.load(std::memory_order_relaxed);
  });
  lock.unlock();
  parkIfHalted();
}

void WindowLink::halt() {
  std::unique_lock<std::mutex> lock(mutex_);
  halting_.store(true, std::memory_order_release);
  programWakes_.notify_one();
  // A program's thread inside the wake may be held there by the lost
  // display for good; it parks if it ever comes out.
  // inWake_ changes without the lock, hence the looks every few milliseconds.
  while (!parked_ && !ended_.load(std::memory_order_acquire) && !inWake_.load(std::memory_order_acquire))
    haltWaits_.wait_for(lock, std::chrono::milliseconds(5));
}

void WindowLink::park() {
  std::unique_lock<std::mutex> lock(mutex_);
  parked_ = true;
  haltWaits_.notify_all();
  for (;;) programWakes_.wait(lock);
}
