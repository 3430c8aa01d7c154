#include "app/EndSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <stdexcept>

namespace DravikApp {

namespace {

constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT};

// What the handler shares with the user-interface thread: lock-free
// atomics and a descriptor, so a handler on any thread (the model's pair
// workers' too) may use them.
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");
/// The end of the socket pair the handler writes to; -1 while none is set.
std::atomic<int> gWriteEnd{-1};
/// Signals received so far.
std::atomic<int> gReceived{0};

// Only async-signal-safe calls: write and _exit.
void OnSignal(int signal) {
  if (gReceived.fetch_add(1) != 0) ::_exit(128 + signal);
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe cannot happen: one byte, once.
  const ssize_t ignored = ::send(gWriteEnd.load(), &number, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

int gEnds[2] = {-1, -1};

}  // namespace

TEndSignals::TEndSignals(std::function<void(int signal)> ended, QObject* parent)
    : QObject(parent), ended_(std::move(ended)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gEnds) != 0)
    throw std::runtime_error("socketpair failed");
  gWriteEnd = gEnds[1];
  gReceived = 0;
  notifier_ = new QSocketNotifier(gEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TEndSignals::Received);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // A system call the signal interrupts goes on, so the model's threads and
  // Qt's own never see EINTR because of it.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : Caught) sigaddset(&action.sa_mask, signal);
  for (int signal : Caught) sigaction(signal, &action, nullptr);
}

TEndSignals::~TEndSignals() {
  for (int signal : Caught) std::signal(signal, SIG_DFL);
  gWriteEnd = -1;
  ::close(gEnds[0]);
  ::close(gEnds[1]);
  gEnds[0] = gEnds[1] = -1;
}

void TEndSignals::Received() {
  unsigned char number = 0;
  if (::read(gEnds[0], &number, 1) != 1) return;
  // Told once: the program is ending.
  notifier_->setEnabled(false);
  ended_(number);
}

}  // namespace DravikApp
