#include "disk/directory_listing.h"

namespace velmarine::disk {

void DirectoryListing::Clear() {
  HeaderLine.clear();
  FooterLine.clear();
  // The decoder fills slots from 0 without a gap, so past LastEntry the first
  // empty slot ends what can hold anything; stopping there keeps a load from
  // touching all 1025 slots.
  for (std::size_t k = 0; k < Entries.size(); ++k) {
    DirectoryEntry& e = Entries[k];
    if (static_cast<int>(k) > LastEntry && e.BlocksColumn.empty() && e.NameColumn.empty() && e.TypeColumn.empty())
      break;
    e.BlocksColumn.clear();
    e.NameColumn.clear();
    e.TypeColumn.clear();
    e.Record = {};
  }
  Header = {};
  BlocksFree = 0;
  LastEntry = -1;
  NoEntryRows = false;
  FooterCodesShown = 16;
  HiddenText.clear();
  ReadError.clear();
}

}  // namespace velmarine::disk
