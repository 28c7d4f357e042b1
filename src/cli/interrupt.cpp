#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "io/live_temporary_files.h"

namespace velmarine::cli {

namespace {

extern "C" void OnInterrupt(int signalNumber) {
  RemoveLiveTemporaryFiles();  // async-signal-safe
  ::_exit(128 + signalNumber);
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

void RemoveTemporaryFilesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // While one signal is handled the other waits, so the files are removed once.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (const int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace velmarine::cli
