#include "export/text_file_writer.h"

#include <cerrno>
#include <cstring>

#include "text/text_encoding.h"

namespace velmarine {

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void TextFileWriter::Fail(const char* what) {
  if (error_.empty()) error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

bool TextFileWriter::Open(const std::string& path) {
  path_ = path;
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    Fail("cannot create");
    return false;
  }
  return true;
}

void TextFileWriter::WriteLine(std::string_view utf8) {
  if (file_ == nullptr || !error_.empty()) return;
  std::string line = text_encoding::Utf8ToWindows1252(utf8);
  line += "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) Fail("cannot write");
}

bool TextFileWriter::Close() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0) Fail("cannot write");
    if (std::fclose(file_) != 0) Fail("cannot write");
    file_ = nullptr;
  }
  return error_.empty();
}

}  // namespace velmarine
