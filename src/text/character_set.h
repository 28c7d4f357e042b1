#pragma once

namespace velmarine::text {

// The C64's two character sets, in which a listing's screen codes are read.
enum class CharacterSet {
  UpperCase,  // upper case and graphics, the set a C64 starts in
  LowerCase,  // lower and upper case
};

}  // namespace velmarine::text
