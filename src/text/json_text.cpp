#include "text/json_text.h"

#include <array>
#include <cstdint>

namespace velmarine::text {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void AppendUnicodeEscape(std::string& out, unsigned codePoint) {
  const std::array<char, 6> escape = {'\\', 'u', '0', '0', kHex[codePoint >> 4], kHex[codePoint & 0x0F]};
  out.append(escape.data(), escape.size());
}

// The escape of an ASCII byte, or 0 when it stands for itself.
constexpr std::array<char, 128> ShortEscapes() {
  std::array<char, 128> escapes{};
  for (unsigned c = 0; c < 0x20; ++c) escapes[c] = 'u';
  escapes['\b'] = 'b';
  escapes['\t'] = 't';
  escapes['\n'] = 'n';
  escapes['\f'] = 'f';
  escapes['\r'] = 'r';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  escapes[0x7F] = 'u';
  return escapes;
}
constexpr std::array<char, 128> kEscapes = ShortEscapes();

// The length of the valid UTF-8 sequence that starts at text[at], or the
// negative length of the longest start of one that is there (-1 for a byte
// that starts none). Table 3-7 of the Unicode standard.
int SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  int length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    const std::size_t i = at + static_cast<std::size_t>(k);
    if (i >= text.size()) return -k;
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < low || byte > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended that stand for themselves
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
      const char escape = kEscapes[byte];
      if (escape == 0) {
        ++at;
        continue;
      }
      out.append(text, plain, at - plain);
      if (escape == 'u') {
        AppendUnicodeEscape(out, byte);
      } else {
        out += '\\';
        out += escape;
      }
      plain = ++at;
      continue;
    }
    const int length = SequenceLength(text, at);
    if (length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F) {
      out.append(text, plain, at - plain);
      AppendUnicodeEscape(out, static_cast<std::uint8_t>(text[at + 1]));
      plain = at += 2;
    } else if (length > 0) {
      at += static_cast<std::size_t>(length);
    } else {
      out.append(text, plain, at - plain);
      out += kReplacement;
      plain = at += static_cast<std::size_t>(-length);
    }
  }
  out.append(text, plain, at - plain);
  out += '"';
}

}  // namespace velmarine::text
