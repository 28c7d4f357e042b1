#include "export/text_file_writer.h"

#include "text/text_encoding.h"

namespace velmarine {

void TextFileWriter::WriteLine(std::string_view utf8) {
  std::string line = text_encoding::Utf8ToWindows1252(utf8);
  line += "\r\n";
  file_.Write(line);
}

}  // namespace velmarine
