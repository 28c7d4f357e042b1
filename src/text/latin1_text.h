#pragma once

#include <string>
#include <string_view>

namespace velmarine {

// ISO 8859-1 text (one byte per character) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace velmarine
