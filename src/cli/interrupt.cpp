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

}  // namespace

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
