#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/status.h"
#include "text/character_set.h"

namespace velmarine::window {

// Whether a found entry's disk is still as it was catalogued.
enum class FoundState { Current, Changed, Gone };

// One entry a search found: its disk, its slot and the entry as the text
// listing shows it, with whether its disk is still as it was catalogued.
struct FoundEntry {
  std::string Path;
  int Slot = 0;
  std::string Name;  // between the quotes, UTF-8
  std::string Type;  // the type column ("PRG", "SEQ<", "*PRG")
  FoundState State = FoundState::Current;
  std::string Blocks;  // the blocks column as the listing shows it ("12")
};

// The first entries found and how many match in all (up to a count limit).
struct FoundEntries {
  std::vector<FoundEntry> Shown;
  std::int64_t Total = 0;
  bool TotalIsLowerBound = false;  // more match than were counted
};

// One search: the entries whose names match a 1541 pattern in the character
// set of Charset, at most `Limit` of them, the total counted up to
// CountLimit.
struct FindRequest {
  std::string Pattern;
  text::CharacterSet Charset = text::CharacterSet::UpperCase;
  std::size_t Limit = 0;
  std::int64_t CountLimit = 0;
  // The queue's paths when the search was asked for (searched without a catalogue).
  std::shared_ptr<const std::vector<std::string>> Queue;
  // True once the search is moot (a newer one was asked for): a source that
  // asks it as it goes ends the search early, its result to be dropped.
  std::function<bool()> Cancelled;
};

// Where the Find dialog looks: the catalogue, or the disks in the queue. A
// source is searched on one thread at a time, not necessarily the window's.
class FindSource {
 public:
  virtual ~FindSource() = default;
  virtual io::Result<FoundEntries> Find(const FindRequest& request) = 0;
  virtual bool IsCatalogue() const = 0;
};

// The source the dialog searches: the catalogue at catalogPath when there is
// a file there, else the queue. A file there that cannot be read as a
// catalogue (not one, damaged, of a newer Velmarine) is left as it is; the
// queue is searched and `problem` says why.
struct OpenedFindSource {
  std::shared_ptr<FindSource> Source;
  std::string Problem;  // empty when the catalogue opened, or when there is none
};
OpenedFindSource OpenFindSource(const std::string& catalogPath);

}  // namespace velmarine::window
