/*
 * Converts between UTF-8, Windows-1252 and UTF-16, with DecodeUtf8 and AppendCodePoint as the two
 * building blocks: the converters walk their input one character at a time with DecodeUtf8 or emit
 * UTF-8 through AppendCodePoint. Every error path of DecodeUtf8 yields U+FFFD and advances by
 * exactly one byte, so each loop ends and no input is rejected. IsValidUtf8 tells such a
 * replacement from a real U+FFFD by its length. The trimming and ASCII helpers work on bytes only.
 */
#include "text/text_encoding.h"

#include <array>

namespace velmarine::text::text_encoding {

namespace {

// Code points of the Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> kHighControls = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  // Expects pos < text.size(); the callers' loops keep that.
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t extra = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  // Needs pos + extra < size: with size 3 and pos 1, a three-byte lead (extra 2) has only one byte
  // after it, and 3 - 1 = 2 <= 2, so it is cut short.
  if (text.size() - pos <= extra) {
    ++pos;
    return kReplacementCharacter;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(byte)) {
      ++pos;
      return kReplacementCharacter;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += extra + 1;
  return value;
}

void AppendCodePoint(std::string& out, char32_t codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = kReplacementCharacter;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    // Example U+00E9: 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 & 0x3F = 0x29 gives 0xA9.
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::uint8_t ToWindows1252(char32_t codePoint) {
  // ASCII and the range 0xA0-0xFF have the same values in Windows-1252; anything else must be one
  // of the table's entries.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<std::uint8_t>(codePoint);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == codePoint) {
      // The slot number gives the byte: U+20AC is slot 0, byte 0x80; U+2122 is slot 25, byte 0x99.
      return static_cast<std::uint8_t>(0x80 + i);
    }
  }
  return '?';
}

std::string Windows1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (const char ch : cp1252) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    // Bytes whose slot holds 0 keep their own value, so 0x81 becomes U+0081 (C2 81).
    if (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0) cp = kHighControls[b - 0x80];
    AppendCodePoint(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(text, pos);
    // A real U+FFFD takes three bytes; the replacement for a bad sequence takes one.
    if (cp == kReplacementCharacter && pos - start != 3) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // All blanks, or empty text, gives an empty view.
  if (first == std::string_view::npos) return {};
  return TrimTrailingBlanks(text.substr(first), blanks);
}

std::string_view TrimTrailingBlanks(std::string_view text, std::string_view blanks) {
  // When every byte is a blank, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is empty.
  return text.substr(0, text.find_last_not_of(blanks) + 1);
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of 0x80 and above are left alone, so UTF-8 text stays valid.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
  // ASCII needs no conversion and is returned as a copy.
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    out.push_back(static_cast<char>(ToWindows1252(DecodeUtf8(utf8, pos))));
  }
  return out;
}

void AppendUtf16(std::string_view utf8, std::u16string& out) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, pos);
    if (c >= 0x10000) {
      // U+1F600: v = 0xF600; v >> 10 = 0x3D gives 0xD83D, and v & 0x3FF = 0x200 gives 0xDE00.
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // A code point never takes more UTF-16 units than UTF-8 bytes, so the byte count bounds the
  // result.
  out.reserve(utf8.size());
  AppendUtf16(utf8, out);
  return out;
}

}  // namespace velmarine::text::text_encoding
