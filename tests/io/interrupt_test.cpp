/*
 * Checks, in one forked child per case, that the interrupt handler removes a registered temporary
 * file and then ends the process as the case asks: with exit status 128 plus the signal number, or
 * killed by the signal itself. The child installs the handler, creates the file, sends one byte
 * through a pipe saying whether creation worked, and raises the signal. The parent waits for that
 * byte, so the file surely existed before the signal, then reaps the child and checks its status
 * and the now empty folder.
 */
#include "io/interrupt.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/live_temporary_files.h"
#include "support/d64_builder.h"

using namespace velmarine::io;

namespace velmarine {
namespace {

// One parameter set: the test's printed name, the ending handed to
// RemoveTemporaryFilesOnInterrupt, and the signal the child raises.
struct InterruptCase {
  const char* name;
  InterruptEnd end;
  int signalNumber;
};

// Lets gtest print a failing parameter as its name instead of raw bytes.
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class InterruptHandlerTest : public ::testing::TestWithParam<InterruptCase> {
 protected:
  test::TempDir dir{"io-interrupt"};
};

// A child holds a registered temporary file when the signal comes: the file
// goes, and the child ends as its programs should (status 128 + n, or by the signal).
TEST_P(InterruptHandlerTest, RemovesTheTemporaryFilesThenEndsAsAsked) {
  const InterruptCase c = GetParam();
  // ready[0] is the parent's read end and ready[1] the child's write end; each side closes the end
  // it does not use.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The handler must be installed before the file is created, or a signal in between would leave
    // the file behind.
    RemoveTemporaryFilesOnInterrupt(c.end);
    NewTemporaryFile file = CreateTemporaryFileIn(dir.path());
    const char name = file.Descriptor >= 0 ? 'y' : 'n';
    (void)!::write(ready[1], &name, 1);
    ::raise(c.signalNumber);
    ::_exit(99);  // the handler never returns here
  }
  ::close(ready[1]);
  // The blocking read also orders the test: the parent looks at the folder only after the child
  // has created the file.
  char created = 0;
  ASSERT_EQ(::read(ready[0], &created, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(created, 'y');
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Case ToolOnSigint with SIGINT (2) expects exit status 130; the Window cases expect the child
  // to be killed by that same signal.
  if (c.end == InterruptEnd::ExitStatus) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signalNumber);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signalNumber);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Ends, InterruptHandlerTest,
                         ::testing::Values(InterruptCase{"ToolOnSigint", InterruptEnd::ExitStatus, SIGINT},
                                           InterruptCase{"ToolOnSigterm", InterruptEnd::ExitStatus, SIGTERM},
                                           InterruptCase{"WindowOnSigint", InterruptEnd::Signal, SIGINT},
                                           InterruptCase{"WindowOnSigterm", InterruptEnd::Signal, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
