#pragma once

#include <string>
#include <utility>

namespace velmarine {

// The outcome of an operation that either works or fails with a reason: an
// empty Error is success, anything else says what failed and why, in words
// fit for a message box ("cannot write /x/y.png: No space left on device").
struct [[nodiscard]] Status {
  std::string Error;
  int SystemError = 0;  // the system's error number behind a failure, 0 when there is none

  static Status Failure(std::string error, int systemError = 0) { return {std::move(error), systemError}; }
  bool Ok() const { return Error.empty(); }
  explicit operator bool() const { return Ok(); }
  // The failure lies with the storage rather than with one file: the device
  // is full or read-only, a quota or the file-size limit is reached, or the
  // folder may not be written. Every further file written there fails alike.
  bool StorageFailed() const;
};

}  // namespace velmarine
