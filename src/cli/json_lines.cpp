#include "cli/json_lines.h"

#include "text/base64.h"
#include "text/text_encoding.h"

namespace velmarine::cli {

using text::Base64;
namespace text_encoding = text::text_encoding;

namespace {

// The \u escape of DEL or of a C1 control written in UTF-8 as C2 80 to C2 9F.
void AppendUnicodeEscape(std::string& out, unsigned codePoint) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += "\\u00";
  out += kHex[codePoint >> 4];
  out += kHex[codePoint & 0x0F];
}

}  // namespace

void AddPathFields(nlohmann::json& object, const std::string& path) {
  object["path"] = path;
  if (!text_encoding::IsValidUtf8(path)) object["pathBytes"] = Base64(path);
}

void AppendJsonLine(std::string& out, const nlohmann::json& object) {
  // Invalid UTF-8 in a text becomes U+FFFD; the exact bytes are in "pathBytes".
  const std::string json = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Outside strings the text is ASCII, so these bytes occur only inside strings, where the escape means the same.
  constexpr std::string_view kMaybeControl = "\x7F\xC2";
  std::size_t from = 0;
  for (std::size_t at; (at = json.find_first_of(kMaybeControl, from)) != std::string::npos;) {
    out.append(json, from, at - from);
    const auto next = at + 1 < json.size() ? static_cast<unsigned char>(json[at + 1]) : 0U;
    if (json[at] == '\x7F') {
      AppendUnicodeEscape(out, 0x7F);
      from = at + 1;
    } else if (next >= 0x80 && next <= 0x9F) {
      AppendUnicodeEscape(out, next);
      from = at + 2;
    } else {
      out += json[at];
      from = at + 1;
    }
  }
  out.append(json, from);
  out += '\n';
}

}  // namespace velmarine::cli
