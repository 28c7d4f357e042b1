#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/safe_file_writer.h"
#include "io/status.h"

namespace velmarine::exporting {

// The character encoding of a TXT or CSV export.
enum class TextFileEncoding {
  Windows1252,  // what the window writes; characters beyond it become "?"
  Utf8,         // without byte-order mark
};

// Writes a text file line by line with CR LF after every line: to a file
// through a SafeFileWriter (the file appears complete at Close or not at
// all), or straight to an open stream such as standard output.
class TextFileWriter {
 public:
  explicit TextFileWriter(TextFileEncoding encoding = TextFileEncoding::Windows1252) : encoding_(encoding) {}

  // Begins the file (created, or replaced at Close).
  io::Status Open(const std::string& path) { return file_.Open(path); }
  // Writes to stream instead; name stands for it in failures.
  void OpenStream(std::FILE* stream, std::string name);
  // Writes one line of UTF-8 text, converted to the encoding, and CR LF.
  void WriteLine(std::string_view utf8);
  // Writes text that is in the encoding already, line ends included. Text
  // gathers here and goes out in writes that grow from 4 KB to 256 KB: a
  // write a disk costs the file system more than making the text, and a file
  // that cannot be written is still found within the first few disks.
  void WriteText(std::string_view text);
  TextFileEncoding Encoding() const { return encoding_; }
  // The first failure of what went out so far, or success.
  io::Status Problem() const;
  // Completes the file; fails when anything could not be written.
  io::Status Close();

 private:
  // Writes what gathered.
  void Flush();

  static constexpr std::size_t kLargestBlock = 256 * 1024;
  TextFileEncoding encoding_;
  std::string pending_;
  std::size_t block_ = 4096;  // what gathers before it goes out
  io::SafeFileWriter file_;
  std::FILE* stream_ = nullptr;
  std::string streamName_;
  io::Status streamProblem_;
};

}  // namespace velmarine::exporting
