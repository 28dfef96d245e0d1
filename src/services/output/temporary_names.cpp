#include "services/output/temporary_names.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr int kSlots = 32;

// Lock-free, so that a handler reads them whatever it interrupted; each
// slot says which process noted it, since a forked child inherits them and
// must not remove its parent's files.
std::atomic<const char*> names[kSlots];
std::atomic<pid_t> owners[kSlots];

static_assert(std::atomic<const char*>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

extern "C" void RemoveAndEnd(int signal) {
  const int saved = errno;
  const pid_t self = getpid();
  for (int i = 0; i < kSlots; ++i) {
    const char* name = names[i].load();
    if (name && owners[i].load() == self) unlink(name);
  }
  errno = saved;
  // SA_RESETHAND has restored the default action: the signal, blocked while
  // this runs, ends the process as soon as the handler returns.
  raise(signal);
}

// Ends the process (or dumps its core) by default.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH: return false;
    default: return true;
  }
}

}  // namespace

void NoteTemporaryName(const char* name) {
  const pid_t self = getpid();
  for (int i = 0; i < kSlots; ++i) {
    if (names[i].load()) continue;
    // The owner first: a handler that sees the name sees whose it is.
    owners[i].store(self);
    names[i].store(name);
    return;
  }
}

void ForgetTemporaryName(const char* name) {
  for (int i = 0; i < kSlots; ++i)
    if (names[i].load() == name) {
      names[i].store(nullptr);
      return;
    }
}

namespace {

bool StopSignal(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

// The handler for `signal`, if it is at its default action.
void RemoveOn(int signal) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigfillset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void RemoveTemporariesOnFatalSignals() {
  for (int signal = 1; signal <= SIGRTMAX; ++signal)
    if (EndsTheProcess(signal) && !StopSignal(signal)) RemoveOn(signal);
}

void RemoveTemporariesOnStopSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) RemoveOn(signal);
}
