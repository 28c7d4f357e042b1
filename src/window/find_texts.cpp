/*
 * Builds the sentences the Find dialog shows from counts and paths. Every count passes through
 * GroupedNumber for comma thousands separators. The singular or plural wording is chosen
 * separately for each count. The disk phrase is shared by the source texts through DisksText.
 */
#include "window/find_texts.h"

#include <cstddef>

namespace velmarine::window::find_texts {

namespace {

std::string DisksText(std::size_t queued) {
  // 1 gives "the 1 disk"; 12 gives "the 12 disks".
  return queued == 1 ? std::string("the 1 disk") : "the " + GroupedNumber(static_cast<std::int64_t>(queued)) + " disks";
}

}  // namespace

std::string QueuedFoundText(std::size_t added, std::size_t queuedAlready) {
  std::string text = GroupedNumber(static_cast<std::int64_t>(added)) + (added == 1 ? " disk was" : " disks were") +
                     " added to the queue";
  // The "queued already" clause appears only when at least one disk was queued before.
  if (queuedAlready > 0)
    text += "; " + GroupedNumber(static_cast<std::int64_t>(queuedAlready)) + (queuedAlready == 1 ? " was" : " were") +
            " queued already";
  return text + ".";
}

std::string GroupedNumber(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string grouped = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the number of digits from it to the end is a multiple of
    // three. For 1234567 (seven digits), commas go before index 1 (six left) and index 4 (three
    // left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string CatalogueSourceText(const std::string& path) { return "Searching the catalogue " + path + "."; }

std::string QueueSourceText(const std::string& catalogPath, std::size_t queued) {
  return "No catalogue at " + catalogPath + " (velmarine-cli catalog update makes one): searching " +
         DisksText(queued) + " in the queue.";
}

std::string CatalogueProblemText(const std::string& problem, std::size_t queued) {
  std::string disks = DisksText(queued);
  // The phrase opens a sentence here, so its first letter is capitalised: "the 12 disks" becomes
  // "The 12 disks".
  disks[0] = 'T';
  return "The catalogue cannot be searched: " + problem + ". " + disks + " in the queue " +
         (queued == 1 ? "is" : "are") + " searched instead.";
}

std::string QueueInsteadSourceText(std::size_t queued) {
  return "The catalogue cannot be read: searching " + DisksText(queued) + " in the queue.";
}

std::string ResultCountText(const std::string& pattern, std::size_t shown, std::int64_t total, bool totalIsLowerBound,
                            std::size_t changed, std::size_t gone) {
  if (total == 0) return "No entry matches " + pattern + ".";
  std::string text;
  // Rows are cut off, or counting stopped early. For example, shown 1000 of total 2345 gives
  // "First 1,000 of 2,345 entries". With the bound flag set and total 10000, it gives "First 1,000
  // of more than 10,000 entries".
  if (static_cast<std::int64_t>(shown) < total || totalIsLowerBound) {
    text = "First " + GroupedNumber(static_cast<std::int64_t>(shown)) + " of " +
           (totalIsLowerBound ? "more than " : "") + GroupedNumber(total) + " entries";
  } else {
    text = total == 1 ? std::string("1 entry") : GroupedNumber(total) + " entries";
  }
  // Changed 2 and gone 0 on 12 entries give "12 entries (2 on disks changed since they were
  // catalogued)."
  if (changed + gone > 0) {
    text += " (";
    if (changed > 0) text += GroupedNumber(static_cast<std::int64_t>(changed)) + " on disks changed";
    if (changed > 0 && gone > 0) text += ", ";
    if (gone > 0) text += GroupedNumber(static_cast<std::int64_t>(gone)) + " on disks gone";
    text += " since they were catalogued)";
  }
  return text + ".";
}

std::string SearchFailedText(const std::string& reason) { return "The search failed: " + reason; }

std::string VanishedText(const std::string& path, bool catalogued) {
  if (!catalogued) return path + " is no longer there: it was moved or deleted since it was queued.";
  return path +
         " is no longer there: it was moved or deleted since it was catalogued (velmarine-cli catalog update brings "
         "the catalogue up to date).";
}

}  // namespace velmarine::window::find_texts
