/*
 * Converts text between ISO 8859-1 and UTF-8. Latin1ToUtf8 reserves room and defers to
 * AppendLatin1AsUtf8, which sizes the output exactly before WriteLatin1AsUtf8 fills it in place.
 * Utf8ToLatin1 decodes code points with DecodeUtf8 and turns any above 0xFF into SUB.
 */
#include "text/latin1_text.h"

#include "text/text_encoding.h"

namespace velmarine::text {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  AppendLatin1AsUtf8(utf8, latin1);
  return utf8;
}

void AppendLatin1AsUtf8(std::string& utf8, std::string_view latin1) {
  std::size_t wide = 0;
  // Each byte at or above 0x80 needs one extra UTF-8 byte, so the growth is known before writing:
  // "caf\xE9" gives wide 1 and five bytes.
  for (const char ch : latin1) wide += static_cast<unsigned char>(ch) >> 7;
  if (wide == 0) {
    utf8 += latin1;
    return;
  }
  const std::size_t at = utf8.size();
  utf8.resize(at + latin1.size() + wide);
  WriteLatin1AsUtf8(utf8.data() + at, latin1);
}

char* WriteLatin1AsUtf8(char* to, std::string_view latin1) {
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      *to++ = ch;
    } else {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return to;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string latin1;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = text_encoding::DecodeUtf8(utf8, pos);
    latin1 += c <= 0xFF ? static_cast<char>(c) : '\x1A';
  }
  return latin1;
}

}  // namespace velmarine::text
