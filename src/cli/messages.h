#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace velmarine::cli {

// Every byte the tool writes on stderr goes through this file. Messages name
// paths, archive members and lines of path lists, and the reasons of the
// layers below may quote them too, so the whole of each message is shown
// with TerminalSafe: no control byte a name holds reaches the terminal.

namespace detail {
void AppendMessagePart(std::string& message, std::string_view part);
template <std::integral Number>
requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) void AppendMessagePart(std::string& message,
                                                                                            Number number) {
  message += std::to_string(number);
}
void WriteMessageLine(std::string& message);
}  // namespace detail

// Writes the parts (texts and whole numbers) as one line on stderr.
template <typename... Parts>
void PrintMessage(const Parts&... parts) {
  std::string message;
  (detail::AppendMessagePart(message, parts), ...);
  detail::WriteMessageLine(message);
}

// Writes text of several lines (such as a usage message) on stderr, each line as PrintMessage would.
void PrintMessageLines(std::string_view text);

// A progress line on stderr, written over the one before; ClearProgress removes it.
void ShowProgress(std::string_view text);
void ClearProgress();

}  // namespace velmarine::cli
