#pragma once

#include <string>
#include <string_view>

#include "io/safe_file_writer.h"
#include "io/status.h"

namespace velmarine {

// Writes a text file line by line in Windows-1252 with CR LF after every line,
// through a SafeFileWriter: the file appears complete at Close or not at all.
class TextFileWriter {
 public:
  // Begins the file (created, or replaced at Close).
  Status Open(const std::string& path) { return file_.Open(path); }
  // Writes one line of UTF-8 text, converted to Windows-1252, and CR LF.
  void WriteLine(std::string_view utf8);
  // Completes the file; fails when anything could not be written.
  Status Close() { return file_.Commit(); }

 private:
  SafeFileWriter file_;
};

}  // namespace velmarine
