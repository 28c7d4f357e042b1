#include "cli/messages.h"

#include <iostream>

#include "text/terminal_text.h"

namespace velmarine::cli {

using text::AppendTerminalSafe;

namespace {

void WriteToStandardError(std::string_view bytes) {
  std::cerr.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cerr.flush();
}

}  // namespace

namespace detail {

void AppendMessagePart(std::string& message, std::string_view part) { AppendTerminalSafe(message, part); }

void WriteMessageLine(std::string& message) {
  message += '\n';
  WriteToStandardError(message);
}

}  // namespace detail

void PrintMessageLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    PrintMessage(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

void ShowProgress(std::string_view text) {
  std::string line = "\r";
  AppendTerminalSafe(line, text);
  WriteToStandardError(line);
}

void ClearProgress() { WriteToStandardError("\r\033[K"); }

}  // namespace velmarine::cli
