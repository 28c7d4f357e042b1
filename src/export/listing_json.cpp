#include "export/listing_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "text/base64.h"
#include "text/json_text.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

namespace velmarine::exporting {

using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::ShownEntry;
using text::AppendJsonString;
using text::Base64;
using text::CharacterSet;
using text::kMaxListingLineText;
using text::LineRule;
using text::ListingLine;
using text::WriteListingLineText;
namespace text_encoding = text::text_encoding;

namespace {

template <typename Number>
void AppendNumber(std::string& out, Number number) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out.append(digits.data(), end);
}

// The digits of each code a byte holds, ready to be stored four bytes at once.
struct CodeDigits {
  std::array<char, 4> Text{};
  std::uint8_t Length = 0;
};
constexpr std::array<CodeDigits, 256> kCodeDigits = [] {
  std::array<CodeDigits, 256> all{};
  for (int code = 0; code < 256; ++code) {
    CodeDigits& digits = all[static_cast<std::size_t>(code)];
    if (code >= 100) digits.Text[digits.Length++] = static_cast<char>('0' + code / 100);
    if (code >= 10) digits.Text[digits.Length++] = static_cast<char>('0' + code / 10 % 10);
    digits.Text[digits.Length++] = static_cast<char>('0' + code % 10);
  }
  return all;
}();

// A screen code's digits at the end of to, which has room for five; returns
// the new end.
char* PutCode(char* to, std::uint16_t code) {
  if (code < kCodeDigits.size()) {
    const CodeDigits& digits = kCodeDigits[code];
    std::memcpy(to, digits.Text.data(), digits.Text.size());
    return to + digits.Length;
  }
  if (code >= 10000) *to++ = static_cast<char>('0' + code / 10000);
  if (code >= 1000) *to++ = static_cast<char>('0' + code / 1000 % 10);
  if (code >= 100) *to++ = static_cast<char>('0' + code / 100 % 10);
  if (code >= 10) *to++ = static_cast<char>('0' + code / 10 % 10);
  *to++ = static_cast<char>('0' + code % 10);
  return to;
}

// A character of ISO 8859-1 as a JSON string holds it, in UTF-8: itself,
// its two UTF-8 bytes, or its escape (controls, C1 controls, quote and
// backslash), exactly as AppendJsonString writes it.
struct JsonCharacter {
  std::array<char, 8> Text{};
  std::uint8_t Length = 0;
};

std::array<JsonCharacter, 256> JsonCharacters() {
  std::array<JsonCharacter, 256> all{};
  for (std::size_t byte = 0; byte < all.size(); ++byte) {
    std::string utf8;
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
    std::string quoted;
    AppendJsonString(quoted, utf8);
    const std::string_view text = std::string_view(quoted).substr(1, quoted.size() - 2);
    std::copy(text.begin(), text.end(), all[byte].Text.begin());
    all[byte].Length = static_cast<std::uint8_t>(text.size());
  }
  return all;
}

void AppendLine(std::string& out, const ListingLine& line, LineRule rule, CharacterSet characterSet) {
  // The text as the text exports convert it (ISO 8859-1). Left unfilled:
  // only the bytes written are read.
  std::array<char, kMaxListingLineText> latin1;
  const std::size_t length = WriteListingLineText(latin1.data(), line, rule, characterSet);
  static const std::array<JsonCharacter, 256> kJson = JsonCharacters();
  // The codes and the text go into the output in one piece, each character
  // as a JSON string holds it in UTF-8: a line has at most a few dozen.
  constexpr std::string_view kCodes = R"({"codes":[)";
  constexpr std::string_view kText = R"(],"text":")";
  const std::size_t at = out.size();
  out.resize(at + kCodes.size() + 6 * line.size() + kText.size() + JsonCharacter{}.Text.size() * length + 2);
  char* to = std::copy(kCodes.begin(), kCodes.end(), out.data() + at);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) *to++ = ',';
    to = PutCode(to, line[i]);
  }
  to = std::copy(kText.begin(), kText.end(), to);
  for (std::size_t i = 0; i < length; ++i) {
    const JsonCharacter& character = kJson[static_cast<unsigned char>(latin1[i])];
    std::memcpy(to, character.Text.data(), character.Text.size());
    to += character.Length;
  }
  *to++ = '"';
  *to++ = '}';
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

void AppendListingJsonLine(std::string& out, std::string_view path, const DirectoryListing& listing,
                           CharacterSet characterSet) {
  out += R"({"entries":[)";
  bool first = true;
  for (const ShownEntry shown : listing.Shown()) {
    const DirectoryEntry& entry = shown.Entry;
    if (!first) out += ',';
    first = false;
    out += R"({"blocks":)";
    AppendLine(out, entry.BlocksColumn, LineRule::Body, characterSet);
    out += R"(,"name":)";
    AppendLine(out, entry.NameColumn, LineRule::Body, characterSet);
    out += R"(,"type":)";
    AppendLine(out, entry.TypeColumn, LineRule::Body, characterSet);
    out += '}';
  }
  out += R"(],"footer":)";
  AppendLine(out, listing.FooterLine, LineRule::Body, characterSet);
  out += R"(,"header":)";
  AppendLine(out, listing.HeaderLine, LineRule::Header, characterSet);
  out += R"(,"hiddenText":)";
  AppendJsonString(out, listing.HiddenText);
  out += R"(,"lastEntry":)";
  AppendNumber(out, listing.LastEntry);
  out += listing.NoEntryRows ? R"(,"noEntryRows":true)" : R"(,"noEntryRows":false)";
  out += R"(,"path":)";
  AppendJsonString(out, path);
  // Linux paths need not be UTF-8: the exact bytes, so that a script can still open the file.
  if (!text_encoding::IsValidUtf8(path)) {
    out += R"(,"pathBytes":)";
    AppendJsonString(out, Base64(path));
  }
  // Only a disk whose directory could not be read in full carries it.
  if (!listing.ReadError.empty()) {
    out += R"(,"readError":)";
    AppendJsonString(out, listing.ReadError);
  }
  out += "}\n";
}

}  // namespace velmarine::exporting
