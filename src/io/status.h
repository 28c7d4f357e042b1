#pragma once

#include <string>
#include <utility>

namespace velmarine {

// The outcome of an operation that either works or fails with a reason: an
// empty Error is success, anything else says what failed and why, in words
// fit for a message box ("cannot write /x/y.png: No space left on device").
struct [[nodiscard]] Status {
  std::string Error;

  static Status Failure(std::string error) { return {std::move(error)}; }
  bool Ok() const { return Error.empty(); }
  explicit operator bool() const { return Ok(); }
};

}  // namespace velmarine
