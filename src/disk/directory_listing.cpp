#include "disk/directory_listing.h"

namespace velmarine {

void DirectoryListing::Clear() {
  HeaderLine.clear();
  FooterLine.clear();
  for (DirectoryEntry& e : Entries) {
    e.BlocksColumn.clear();
    e.NameColumn.clear();
    e.TypeColumn.clear();
  }
  LastEntry = -1;
  NoEntryRows = false;
  HiddenText.clear();
}

}  // namespace velmarine
