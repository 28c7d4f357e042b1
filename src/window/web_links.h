#pragma once

#include <string_view>

namespace velmarine::window {

// The maker's web pages. The project has no pages of its own yet, so these
// name reserved example hosts (placeholders; the README's "Contact" line lists
// every place one is set); change the window's here and nowhere else.
struct WebLinks {
  static constexpr std::string_view kMakerHost = "www.brindlecomb.example";
  static constexpr std::string_view kArchiveHost = "www.tunecairn.example";
  static constexpr std::string_view kMakerHomePage = "https://www.brindlecomb.example/";
  static constexpr std::string_view kArchiveHomePage = "https://www.tunecairn.example/";
  static constexpr std::string_view kDonationPage = "https://www.brindlecomb.example/donate/";
};

}  // namespace velmarine::window
