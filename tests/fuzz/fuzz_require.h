#pragma once

#include <cstdlib>

namespace velmarine::fuzz {

// A property every input must keep: a broken one stops the fuzzer (or the
// replay test) at the input that broke it.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace velmarine::fuzz
