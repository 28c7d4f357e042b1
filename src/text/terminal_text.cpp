/*
 * Escapes text for a terminal. Plain ASCII is copied whole; anything else is walked one UTF-8
 * character at a time with DecodeUtf8, and each character is either copied as it is or, when
 * malformed or a control, written byte by byte as \x and two hex digits.
 */
#include "text/terminal_text.h"

#include "text/text_encoding.h"

namespace velmarine::text {

namespace {

bool IsC0OrDel(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }
bool IsC1(char32_t codePoint) { return codePoint >= 0x80 && codePoint <= 0x9F; }

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

// ASCII text without controls: the whole of nearly every path, checked in one pass.
bool IsPlainAscii(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

void AppendTerminalSafe(std::string& out, std::string_view bytes) {
  if (IsPlainAscii(bytes)) {
    out += bytes;
    return;
  }
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const char32_t codePoint = text_encoding::DecodeUtf8(bytes, pos);
    // The character's own bytes: one for a malformed lead, up to four otherwise, so an escaped C1
    // character such as U+0085 (bytes C2 85) comes out as \xc2\x85.
    const std::string_view character = bytes.substr(start, pos - start);
    // A malformed sequence decodes one byte to U+FFFD (a real U+FFFD takes three).
    const bool malformed = codePoint == text_encoding::kReplacementCharacter && character.size() == 1;
    // C0 controls and DEL are single bytes, so the lead byte alone identifies them; C1 is tested
    // on the decoded value.
    if (malformed || IsC0OrDel(lead) || IsC1(codePoint))
      AppendEscaped(out, character);
    else
      out += character;
  }
}

std::string TerminalSafe(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendTerminalSafe(out, bytes);
  return out;
}

}  // namespace velmarine::text
