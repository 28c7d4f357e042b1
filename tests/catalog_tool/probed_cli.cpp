// velmarine-cli-probed: the command-line tool with a probe on catalogue
// updates, built for the tests only. The shipped tool reads none of these:
//   VELMARINE_CATALOG_WAIT_MS     bounds the wait for another update (ms)
//   VELMARINE_CATALOG_MAX_PAGES   caps the catalogue at that many pages, so a
//                                 write past them fails as on a full disk
//   VELMARINE_CATALOG_HOLD_FIFO   holds the update once its first batch is
//                                 committed and one more disk is written
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "io/interrupt.h"

using namespace velmarine::io;

namespace {

using velmarine::cli::CatalogUpdateProbe;
using velmarine::io::Status;

// SIGINT and SIGTERM are held back while the hold runs and let in only while
// it waits (ppoll swaps the mask in as it starts to wait), so a signal that
// comes at any point of the hold ends its wait: none is lost between a check
// and a wait.
class InterruptsHeldBack {
 public:
  InterruptsHeldBack() {
    sigset_t interrupts;
    ::sigemptyset(&interrupts);
    ::sigaddset(&interrupts, SIGINT);
    ::sigaddset(&interrupts, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &interrupts, &before_);
  }
  ~InterruptsHeldBack() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

  // Waits for `events` on fd, or a signal; false once a signal is noted.
  bool Wait(int fd, short events, short& got) const {
    while (velmarine::io::NotedInterrupt() == 0) {
      pollfd wait{fd, events, 0};
      if (::ppoll(&wait, 1, nullptr, &before_) > 0) {
        got = wait.revents;
        return true;
      }
      if (errno != EINTR) return false;
    }
    return false;
  }

 private:
  sigset_t before_{};
};

class EnvironmentProbe : public CatalogUpdateProbe {
 public:
  std::optional<std::chrono::milliseconds> LongestWait() override {
    const char* ms = std::getenv("VELMARINE_CATALOG_WAIT_MS");
    if (ms == nullptr) return std::nullopt;
    return std::chrono::milliseconds(std::atoll(ms));
  }

  Status CatalogueOpened(velmarine::catalog::Catalog& catalog) override {
    const char* pages = std::getenv("VELMARINE_CATALOG_MAX_PAGES");
    if (pages == nullptr) return {};
    return catalog.Db().Execute("PRAGMA max_page_count = " + std::to_string(std::atoll(pages)));
  }

  // The hold: writes "held" to the FIFO once a reader opens it, waits until
  // every reader has closed it (the word is taken, never read back here),
  // then waits for a writer to open and close it (the update goes on) or for
  // a signal (the update stops, as it would anywhere).
  void DiskWritten(std::size_t written, std::size_t committed) override {
    const char* fifo = std::getenv("VELMARINE_CATALOG_HOLD_FIFO");
    if (fifo == nullptr || held_ || committed == 0 || written == committed) return;
    held_ = true;
    const InterruptsHeldBack interrupts;
    short got = 0;
    int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "held\n", 5);
    while (interrupts.Wait(fd, 0, got) && (got & POLLERR) == 0) {
    }
    ::close(fd);
    // Non-blocking: a FIFO no writer has opened since reports nothing to poll.
    fd = ::open(fifo, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    char word[8];
    // Bytes a writer sent are passed over; the end of the file is its close.
    while (interrupts.Wait(fd, POLLIN, got) && ::read(fd, word, sizeof word) != 0) {
    }
    ::close(fd);
  }

 private:
  bool held_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  EnvironmentProbe probe;
  return velmarine::cli::RunCommandLine(argc, argv, &probe);
}
