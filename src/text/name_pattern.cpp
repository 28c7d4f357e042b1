/*
 * Builds an upper-cased pattern from UTF-8 and matches Latin-1 names against it position by
 * position.
 */
#include "text/name_pattern.h"

#include "text/text_encoding.h"

namespace velmarine::text {

namespace {

char32_t FoldCase(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

}  // namespace

NamePattern::NamePattern(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = text_encoding::DecodeUtf8(utf8, pos);
    pattern_.push_back(FoldCase(c));
    // The '*' stays as the last element so that Matches stops there with a match.
    if (c == U'*') break;
  }
}

bool NamePattern::Matches(std::string_view latin1Name) const {
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    const char32_t p = pattern_[i];
    if (p == U'*') return true;
    if (i >= latin1Name.size()) return false;
    if (p == U'?') continue;
    if (FoldCase(static_cast<unsigned char>(latin1Name[i])) != p) return false;
  }
  // With no '*', lengths must agree: "AB?" matches "abc" but not "abcd".
  return latin1Name.size() == pattern_.size();
}

}  // namespace velmarine::text
