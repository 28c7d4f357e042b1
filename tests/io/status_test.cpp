#include "io/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace velmarine::io;

namespace velmarine {
namespace {

// Two layers' reasons, as two layers would name them.
enum class LowerFailure { Full, Gone };
enum class UpperFailure { Full, Gone };

TEST(StatusTest, AFailureCarriesItsLayersReasonAndNoOther) {
  const Status failed = Status::Failure(LowerFailure::Gone, "cannot read x: gone", ENOENT);
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Error, "cannot read x: gone");
  EXPECT_EQ(failed.SystemError, ENOENT);
  EXPECT_EQ(failed.ReasonAs<LowerFailure>(), LowerFailure::Gone);
  EXPECT_TRUE(failed.Is(LowerFailure::Gone));
  EXPECT_FALSE(failed.Is(LowerFailure::Full));
  // The same number in another layer's enum is another reason.
  EXPECT_EQ(failed.ReasonAs<UpperFailure>(), std::nullopt);
  EXPECT_FALSE(failed.Is(UpperFailure::Gone));

  EXPECT_EQ(Status::Failure("no reason given").ReasonAs<LowerFailure>(), std::nullopt);
  EXPECT_EQ(Status{}.ReasonAs<LowerFailure>(), std::nullopt);
}

// A Status turned into a Result (as a failure is handed up) keeps what code
// decides by: the system's error number and the reason.
TEST(StatusTest, AResultMadeFromAStatusKeepsItsSystemErrorAndReason) {
  const Status full = Status::Failure(LowerFailure::Full, "cannot write y: No space left on device", ENOSPC);
  const Result<int> result = full;
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.Error, full.Error);
  EXPECT_EQ(result.SystemError, ENOSPC);
  EXPECT_TRUE(result.StorageFailed());
  EXPECT_TRUE(result.Is(LowerFailure::Full));
  // And handed up again as another Result.
  const Result<std::string> again = Status(result);
  EXPECT_EQ(again.SystemError, ENOSPC);
  EXPECT_TRUE(again.Is(LowerFailure::Full));

  const Result<int> made = Result<int>::Failure(UpperFailure::Gone, "gone", ENOENT);
  EXPECT_EQ(made.SystemError, ENOENT);
  EXPECT_TRUE(made.Is(UpperFailure::Gone));

  const Result<int> value = 7;
  EXPECT_TRUE(value.Ok());
  EXPECT_EQ(*value, 7);
  EXPECT_EQ(value.ReasonAs<LowerFailure>(), std::nullopt);
}

}  // namespace
}  // namespace velmarine
