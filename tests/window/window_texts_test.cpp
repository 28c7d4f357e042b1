/*
 * Checks the texts the window builds from paths and counts. Disk titles keep only the part after
 * the last slash, and can add a read-error text. Queue titles, the PDF completion text and the
 * already-queued message put the number in, and the last two switch between singular and plural at
 * one. The browser's two-line header must equal the one-line header text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "window/window_texts.h"

using namespace velmarine::window;

namespace velmarine {
namespace {

// The layers below report a path or a count; these are the titles the window makes of them.
TEST(WindowTitles, NameTheFilePartOfTheDiskShown) {
  EXPECT_EQ(window_texts::DiskTitle("/home/c64/games/elite.d64"), "Directory Structure - \"elite.d64\"");
  EXPECT_EQ(window_texts::DiskTitle("plain.d64"), "Directory Structure - \"plain.d64\"");
  // The last slash wins even when an earlier part of the path is an archive, so only "elite.d64"
  // is named.
  EXPECT_EQ(window_texts::DiskTitle("/c64/games.zip/Elite/elite.d64"), "Directory Structure - \"elite.d64\"");
}

TEST(WindowTitles, SayWhereADirectoryCouldNotBeReadPast) {
  // The error text is appended after " - read error at " exactly as passed, with nothing parsed
  // from it.
  EXPECT_EQ(window_texts::DiskTitle("/c64/bad.d64", "18/4: data block checksum error (23, READ ERROR)"),
            "Directory Structure - \"bad.d64\" - read error at 18/4: data block checksum error (23, READ ERROR)");
}

TEST(WindowTitles, CountTheQueueWhileAddingAndWhileImporting) {
  EXPECT_EQ(window_texts::QueueTitle(2), "D64 files in process queue (2)");
  // A count of zero still keeps the number in parentheses.
  EXPECT_EQ(window_texts::QueueTitle(0), "D64 files in process queue (0)");
  EXPECT_EQ(window_texts::ImportQueueTitle(3), "Current D64 files in process queue: 3");
  EXPECT_EQ(window_texts::kQueueFrame, "D64 files in process queue");
}

TEST(PdfCompletionText, CountsTheDisksWrittenWithTheVerbAgreeing) {
  EXPECT_EQ(PdfCompletionText(12, "/home/c64/D64CollectionContents.pdf"),
            "12 entries were exported to /home/c64/D64CollectionContents.pdf as a single PDF file");
  EXPECT_EQ(PdfCompletionText(1, "/o.pdf"), "1 entry was exported to /o.pdf as a single PDF file");
}

TEST(WindowTexts, NewMessagesGroupTheDigitsOfThousands) {
  EXPECT_EQ(window_texts::AlreadyQueuedText(22400), "22,400 disks were queued already and were not queued again.");
  EXPECT_EQ(window_texts::AlreadyQueuedText(1), "1 disk was queued already and was not queued again.");
  // 999 stays ungrouped because a comma appears only from four digits up, as in 22,400.
  EXPECT_EQ(window_texts::AlreadyQueuedText(999), "999 disks were queued already and were not queued again.");
}

TEST(BrowserHeader, TheTwoLinesTheBrowserDrawsAreTheHeaderText) {
  std::string lines(window_texts::kBrowserHeaderLines);
  // Each newline becomes one space, so the header text must separate its two lines with exactly
  // one space.
  std::replace(lines.begin(), lines.end(), '\n', ' ');
  EXPECT_EQ(lines, window_texts::kBrowserHeader);
}

}  // namespace
}  // namespace velmarine
