#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace velmarine::test {

// The reference the JSON writers are held to: nlohmann's serialisation
// (invalid UTF-8 replaced), with DEL and U+0080 to U+009F then written as
// \u escapes, as the program's JSON writes them for a terminal.
inline std::string ReferenceJson(const nlohmann::json& value) {
  const std::string json = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  for (std::size_t at = 0; at < json.size(); ++at) {
    const auto byte = static_cast<unsigned char>(json[at]);
    const auto next = at + 1 < json.size() ? static_cast<unsigned char>(json[at + 1]) : 0U;
    char escape[7];
    if (byte == 0x7F) {
      out += "\\u007f";
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      out += escape;
      ++at;
    } else {
      out += json[at];
    }
  }
  return out;
}

}  // namespace velmarine::test
