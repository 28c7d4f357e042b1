#pragma once

#include <string_view>

namespace velmarine {

// The maker's web pages. The project has no pages of its own yet, so these
// name reserved example hosts; change them here and nowhere else.
struct WebLinks {
  static constexpr std::string_view MakerHost = "www.brindlecomb.example";
  static constexpr std::string_view ArchiveHost = "www.tunecairn.example";
  static constexpr std::string_view MakerHomePage = "https://www.brindlecomb.example/";
  static constexpr std::string_view ArchiveHomePage = "https://www.tunecairn.example/";
  static constexpr std::string_view DonationPage = "https://www.brindlecomb.example/donate/";
};

}  // namespace velmarine
