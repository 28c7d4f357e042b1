#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmarine {

// Writes a text file line by line in Windows-1252 with CR LF after every line.
// Errors are kept, not dropped: the first one is reported by Error().
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates the file or replaces an existing one; false with Error() set on failure.
  bool Open(const std::string& path);
  // Writes one line of UTF-8 text, converted to Windows-1252, and CR LF.
  void WriteLine(std::string_view utf8);
  // Flushes and closes; false when anything could not be written.
  bool Close();
  const std::string& Error() const { return error_; }

 private:
  void Fail(const char* what);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace velmarine
