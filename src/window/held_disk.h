#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "export/export_loop.h"

namespace velmarine::window {

// Keeps what the application holds in step with the disks an export takes:
// the window hears of each as of a load (its title and hidden text), a view
// that shows pictures is shown one at most about 30 a second
// (kShownPictureInterval), and the last disk taken is held at the end, drawn
// when the export draws or a view shows pictures.
class HeldDisk : public exporting::ExportListener {
 public:
  HeldDisk(app::Application& app, bool exportDraws);

  bool WantsHiddenText() const override { return hearsDisks_; }
  std::atomic<bool>* ListingWanted() override { return showsPictures_ ? &listingWanted_ : nullptr; }
  void Took(std::size_t position, const std::string& path, reading::PreparedDisk& disk) override;
  // Loaded again only when the work stopped within a run, whose disks keep no listing.
  void Finished(const std::vector<std::string>& disks) override;

 private:
  using Clock = std::chrono::steady_clock;

  app::Application& app_;
  bool hearsDisks_;
  bool showsPictures_;
  bool drawsAtEnd_;
  std::atomic<bool> listingWanted_{false};
  bool waiting_ = false;  // listingWanted_ was set and its disk is not taken yet
  Clock::time_point lastShown_{};
  std::optional<std::size_t> last_;  // the last disk taken
  std::optional<std::size_t> held_;  // the disk whose listing the application holds
  bool drawn_ = false;               // ListingBitmap shows it
};

}  // namespace velmarine::window
