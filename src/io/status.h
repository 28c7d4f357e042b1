#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace velmarine::io {

// How the program reports failure, everywhere: an operation either works or
// says in words what failed and why, fit for a message box or stderr
// ("cannot write /x/y.png: No space left on device"). Actions return a
// Status, operations that make something a Result<T>; code that must tell
// failures apart asks the reason the failing layer gave (its own enum, such
// as the archive's ArchiveFailure), never the words. Reports of work done
// item by item (ExportReport, the queue's outcomes) carry the same kind of
// message; the queue's give a reason beside it (SkipReason). The loader's
// LoadOutcome stands apart: it says why a disk is not shown (a reason to skip
// it, not a fault).

namespace status_detail {
// One address per reason enum: what tells the reasons of two layers apart.
template <typename Reason>
inline constexpr char kReasonKind = 0;
}  // namespace status_detail

// A layer's reasons for a failure: a scoped enum of its own (ArchiveFailure, ...).
template <typename T>
concept FailureReason = std::is_enum_v<T>;

// The outcome of an action: an empty Error is success. A failure may carry
// the reason of the layer that failed, an enum of that layer's, for code to
// decide by (Is, ReasonAs); people read Error.
struct [[nodiscard]] Status {
  std::string Error;
  int SystemError = 0;  // the system's error number behind a failure, 0 when there is none

  static Status Failure(std::string error, int systemError = 0) {
    Status failure;
    failure.Error = std::move(error);
    failure.SystemError = systemError;
    return failure;
  }
  template <FailureReason Reason>
  static Status Failure(Reason reason, std::string error, int systemError = 0) {
    Status failure = Failure(std::move(error), systemError);
    failure.reasonKind_ = &status_detail::kReasonKind<Reason>;
    failure.reason_ = static_cast<long long>(reason);
    return failure;
  }

  bool Ok() const { return Error.empty(); }
  explicit operator bool() const { return Ok(); }
  // The failure lies with the storage rather than with one file: the device
  // is full or read-only, a quota or the file-size limit is reached, or the
  // folder may not be written. Every further file written there fails alike.
  bool StorageFailed() const;

  // The failure's reason, when it has one of this enum.
  template <FailureReason Reason>
  std::optional<Reason> ReasonAs() const {
    if (Ok() || reasonKind_ != &status_detail::kReasonKind<Reason>) return std::nullopt;
    return static_cast<Reason>(reason_);
  }
  template <FailureReason Reason>
  bool Is(Reason reason) const {
    return ReasonAs<Reason>() == reason;
  }

 private:
  const char* reasonKind_ = nullptr;  // none, or the enum the reason is of
  long long reason_ = 0;
};

// A value, or why there is none: a failure is a Status, its system error and
// its reason kept.
template <typename T>
struct [[nodiscard]] Result : Status {
  std::optional<T> Value;  // set exactly when Ok()

  Result(T value) : Value(std::move(value)) {}            // NOLINT(google-explicit-constructor): a value is a result
  Result(Status failure) : Status(std::move(failure)) {}  // NOLINT(google-explicit-constructor)
  static Result Failure(std::string error, int systemError = 0) {
    return Result(Status::Failure(std::move(error), systemError));
  }
  template <FailureReason Reason>
  static Result Failure(Reason reason, std::string error, int systemError = 0) {
    return Result(Status::Failure(reason, std::move(error), systemError));
  }

  bool Ok() const { return Value.has_value(); }
  explicit operator bool() const { return Ok(); }
  T& operator*() { return *Value; }
  const T& operator*() const { return *Value; }
  T* operator->() { return &*Value; }
  const T* operator->() const { return &*Value; }
};

}  // namespace velmarine::io
