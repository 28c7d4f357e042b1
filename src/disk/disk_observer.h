#pragma once

#include <string>

namespace velmarine::disk {

// What the disk loader tells the window while it loads. Without a window the
// default implementations do nothing and the listing is built the same way.
class DiskObserver {
 public:
  virtual ~DiskObserver() = default;
  // The hidden text of the disk's header block, for the hidden-text field.
  virtual void HiddenTextChanged(const std::string& /*text*/) {}
  // The path of the disk the listing now shows (the window names it in the
  // view's caption), and the sector its directory could not be read past and
  // why ("18/4: ..."; empty when it read whole).
  virtual void DiskShown(const std::string& /*path*/, const std::string& /*readError*/) {}
};

// A shared observer that ignores everything.
DiskObserver& NullDiskObserver();

}  // namespace velmarine::disk
