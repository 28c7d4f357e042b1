#include "io/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "io/live_temporary_files.h"

namespace velmarine::io {

namespace {

extern "C" void OnInterruptExit(int signalNumber) {
  RemoveLiveTemporaryFiles();  // async-signal-safe
  ::_exit(128 + signalNumber);
}

extern "C" void OnInterruptRaise(int signalNumber) {
  RemoveLiveTemporaryFiles();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);  // delivered when the handler returns, the signal being blocked until then
}

// A signal handler can only leave word in a variable of static storage.
volatile sig_atomic_t notedSignal = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void NoteSignal(int signalNumber) { notedSignal = signalNumber; }

}  // namespace

void NoteInterrupts() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait ends at the signal
  for (const int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

int NotedInterrupt() { return notedSignal; }

void RemoveTemporaryFilesOnInterrupt(InterruptEnd end) {
  struct sigaction action {};
  action.sa_handler = end == InterruptEnd::ExitStatus ? OnInterruptExit : OnInterruptRaise;
  sigemptyset(&action.sa_mask);
  // While one signal is handled the other waits, so the files are removed once.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (const int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace velmarine::io
