#pragma once

#include <string>

namespace velmarine::window {

// "About Velmarine (VLMRN) v1.4 - 19 Jul 2018"
std::string AboutTitle();

// The program's only help: what it shows and what each export is for.
std::string AboutText();

}  // namespace velmarine::window
