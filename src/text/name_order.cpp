#include "text/name_order.h"

#include <cstddef>

namespace velmarine::text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Compares the digit runs starting at i and j by value; moves both past them.
int CompareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
  while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1])) ++i;
  while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1])) ++j;
  std::size_t endA = i;
  std::size_t endB = j;
  while (endA < a.size() && IsDigit(a[endA])) ++endA;
  while (endB < b.size() && IsDigit(b[endB])) ++endB;
  // Without leading zeros, the longer number is the larger.
  int order = 0;
  if (endA - i != endB - j) {
    order = endA - i < endB - j ? -1 : 1;
  } else {
    for (std::size_t k = 0; k < endA - i && order == 0; ++k)
      if (a[i + k] != b[j + k]) order = a[i + k] < b[j + k] ? -1 : 1;
  }
  i = endA;
  j = endB;
  return order;
}

}  // namespace

int CompareNamesAsListed(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      if (const int order = CompareNumbers(a, i, b, j); order != 0) return order;
      continue;
    }
    const unsigned char x = Folded(a[i]);
    const unsigned char y = Folded(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  // Equal but for case or leading zeros: the bytes decide, so that no two different names tie.
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace velmarine::text
