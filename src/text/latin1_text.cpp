#include "text/latin1_text.h"

namespace velmarine {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  AppendLatin1AsUtf8(utf8, latin1);
  return utf8;
}

void AppendLatin1AsUtf8(std::string& utf8, std::string_view latin1) {
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8.push_back(ch);
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

}  // namespace velmarine
