#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velmarine {

// How the program reports failure, everywhere: an operation either works or
// says in words what failed and why, fit for a message box or stderr
// ("cannot write /x/y.png: No space left on device"). Actions return a
// Status, operations that make something a Result<T>. Reports of work done
// item by item (ExportReport, the queue's outcomes) carry the same kind of
// message; the queue's give a reason beside it (SkipReason) for code to decide by.
// The loader's LoadOutcome stands apart: it says why a disk is not shown (a
// reason to skip it, not a fault). The PDF writer answers with Status too and
// keeps the numbered reason (pdf/pdf_error.h) only for its own tests.

// The outcome of an action: an empty Error is success.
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

// A value, or why there is none.
template <typename T>
struct [[nodiscard]] Result {
  std::optional<T> Value;  // set exactly when Ok()
  std::string Error;

  Result(T value) : Value(std::move(value)) {}  // NOLINT(google-explicit-constructor): a value is a result
  Result(Status failure) : Error(std::move(failure.Error)) {}  // NOLINT(google-explicit-constructor)
  static Result Failure(std::string error) { return Result(Status::Failure(std::move(error))); }

  bool Ok() const { return Value.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& operator*() { return *Value; }
  const T& operator*() const { return *Value; }
  T* operator->() { return &*Value; }
  const T* operator->() const { return &*Value; }
};

}  // namespace velmarine
