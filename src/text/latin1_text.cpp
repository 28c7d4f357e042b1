#include "text/latin1_text.h"

#include "text/text_encoding.h"

namespace velmarine {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (const char ch : latin1) text_encoding::AppendUtf8(static_cast<unsigned char>(ch), utf8);
  return utf8;
}

}  // namespace velmarine
