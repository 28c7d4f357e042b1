#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmarine::window::find_texts {

// Every text the Find dialog shows, in one place.

inline constexpr std::string_view kTitle = "Find";
inline constexpr std::string_view kPatternLabel = "Name:";
inline constexpr std::string_view kPathColumn = "Disk";
inline constexpr std::string_view kEntryColumn = "Entry";
inline constexpr std::string_view kBlocksColumn = "Blocks";
inline constexpr std::string_view kTypeColumn = "Type";
inline constexpr std::string_view kStateColumn = "State";
inline constexpr std::string_view kChangedMark = "changed";
inline constexpr std::string_view kGoneMark = "gone";
inline constexpr std::string_view kEmptyPatternText =
    "Type a name as the 1541 takes it: * ends it (SIM* finds SIMON), ? stands for any one character.";

// "Searching the catalogue /home/u/.local/share/velmarine/catalog.sqlite."
std::string CatalogueSourceText(const std::string& path);
// "No catalogue at PATH (velmarine-cli catalog update makes one): searching the 12 disks in the queue."
std::string QueueSourceText(const std::string& catalogPath, std::size_t queued);
// "The catalogue cannot be searched: REASON. The 12 disks in the queue are searched instead."
std::string CatalogueProblemText(const std::string& problem, std::size_t queued);
// "The queue is searched: the catalogue cannot be read."
std::string QueueInsteadSourceText(std::size_t queued);

// "No entry matches SIM.", "1 entry", "12 entries", "first 1,000 of 2,345 entries",
// "first 1,000 of more than 100,000 entries"; then how many of those shown
// are on disks that changed or went since they were catalogued.
std::string ResultCountText(const std::string& pattern, std::size_t shown, std::int64_t total, bool totalIsLowerBound,
                            std::size_t changed, std::size_t gone);
// The search failed: "The search failed: REASON"
std::string SearchFailedText(const std::string& reason);
// "PATH is no longer there: it was moved or deleted since it was catalogued (velmarine-cli catalog update
// brings the catalogue up to date)."; without the catalogue, since it was queued.
std::string VanishedText(const std::string& path, bool catalogued);

// 1234567 as "1,234,567".
std::string GroupedNumber(std::int64_t number);

// The button that queues the disks of the rows shown, and what it says it did:
// "3 disks were added to the queue." ("...; 2 were queued already.")
inline constexpr std::string_view kQueueShownButton = "Queue these disks";
std::string QueuedFoundText(std::size_t added, std::size_t queuedAlready);

}  // namespace velmarine::window::find_texts
