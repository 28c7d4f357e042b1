#pragma once

#include <string>
#include <string_view>

namespace velmarine::text {

// The bytes in base64 (RFC 4648, the standard alphabet, padded with "="),
// as `base64 -d`, Python's base64.b64decode and jq's @base64d read it.
std::string Base64(std::string_view bytes);

}  // namespace velmarine::text
