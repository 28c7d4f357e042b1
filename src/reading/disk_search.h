#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/directory_listing.h"
#include "disk/entry_search.h"
#include "reading/disk_runs.h"
#include "text/character_set.h"
#include "text/name_pattern.h"

namespace velmarine::reading {

// What a search looks for in each disk: the entries it shows whose names
// match the pattern in the character set, and are of the type when one is
// given (FindEntries).
struct EntryQuery {
  const text::NamePattern& Pattern;
  std::optional<disk::FileType> Type;
  text::CharacterSet Charset = text::CharacterSet::UpperCase;
};

// What a search makes of each entry it finds, on the worker thread that read
// its disk: appends it to out (a line of the tool's output).
using FoundEntryWriter =
    std::function<void(const std::string& disk, const disk::DirectoryEntry& entry, int slot, std::string& out)>;

struct DiskSearchOptions {
  std::size_t Threads = 0;          // 0: WorkerThreads()
  std::size_t DisksPerRun = 256;    // as DiskRunOptions
  std::size_t TypicalTextSize = 0;  // room a disk's text takes, reserved ahead
  FoundEntryWriter Write{};         // none: no text is made
  // While set and true, a disk in which an entry was found keeps its listing
  // for the one who takes it (the slots found index its entries); once false,
  // no more listings are kept.
  const std::atomic<bool>* KeepListings = nullptr;
};

// One disk of the list, handed on in the list's order.
struct DiskFindings {
  const std::string& Path;
  // Its outcome (loaded in full, declined, or listed up to a directory
  // sector that did not read) and, when kept, its listing.
  const PreparedDisk& Disk;
  std::span<const int> Found;  // the slots of the entries found, in slot order
  std::string_view Text;       // what Write made of them
};

// Finds the query's entries in every disk of the list: one search for all
// that look through disks (the tool's find, the Find dialog over the queue).
// The disks are read as the exports read theirs (LoadInOrder: on every
// processor, the disks of an archive in one pass, memory flat for any
// number of disks); each disk's entries are matched on the thread that read
// it, and each disk is handed to take on the calling thread in the list's
// order, a disk that did not load included. take returning false ends the
// search there. Returns false when take ended it.
bool FindInDisks(const std::vector<std::string>& disks, const EntryQuery& query, const DiskSearchOptions& options,
                 const std::function<bool(const DiskFindings&)>& take);

}  // namespace velmarine::reading
