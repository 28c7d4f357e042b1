#pragma once

#include <string>
#include <string_view>

namespace velmarine::text {

// A file-name pattern with the 1541's wildcards: '*' matches the rest of the
// name (whatever follows it in the pattern is ignored, as on the drive) and
// '?' any one character; every other character matches itself, letters in
// either case. Names are matched as the text listing shows them (ISO 8859-1).
class NamePattern {
 public:
  // The pattern as UTF-8 text; characters beyond ISO 8859-1 match nothing.
  explicit NamePattern(std::string_view utf8);

  bool Matches(std::string_view latin1Name) const;

 private:
  std::u32string pattern_;  // letters upper-cased, cut after the first '*'
};

}  // namespace velmarine::text
