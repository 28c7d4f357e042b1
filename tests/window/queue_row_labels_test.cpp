/*
 * Checks how queue rows are labelled. Each path goes into a ProcessQueue with its file name as the
 * row, a QueueRowLabels is refreshed from that queue, and each row's label and tool tip are
 * compared with the table. A file name that two rows share is followed by its folder in brackets.
 * Names that differ only in letter case stay bare. Labels follow a changed queue once Refresh is
 * called again.
 */
#include "window/queue_row_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmarine::queue;
using namespace velmarine::window;

namespace velmarine {
namespace {

struct LabelCase {
  const char* name;
  std::vector<const char*> paths;  // queued by file name
  std::vector<const char*> labels;
};

class QueueRowLabelsTable : public ::testing::TestWithParam<LabelCase> {};

TEST_P(QueueRowLabelsTable, AFileNameTwoRowsShowIsFollowedByItsFolder) {
  const LabelCase& c = GetParam();
  ProcessQueue queue;
  // Each path is queued under the text after its last '/', so "/c/b/disk1.d64" is queued as
  // "disk1.d64".
  for (const char* path : c.paths)
    ASSERT_TRUE(queue.Add(path, std::string(path).substr(std::string(path).rfind('/') + 1)));
  QueueRowLabels labels;
  labels.Refresh(queue);
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < queue.Count(); ++i) {
    shown.push_back(labels.Label(queue, i));
    // The tool tip is always the whole queued path, whether or not the label carries a folder.
    EXPECT_EQ(QueueRowLabels::ToolTip(queue, i), c.paths[i]);
  }
  EXPECT_EQ(shown, std::vector<std::string>(c.labels.begin(), c.labels.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Queues, QueueRowLabelsTable,
    ::testing::Values(LabelCase{"NamesApart", {"/c/a/disk1.d64", "/c/b/disk2.d64"}, {"disk1.d64", "disk2.d64"}},
                      LabelCase{"OneNameTwice",
                                {"/c/a/disk1.d64", "/c/b/disk2.d64", "/c/b/disk1.d64"},
                                {"disk1.d64 (/c/a)", "disk2.d64", "disk1.d64 (/c/b)"}},
                      LabelCase{"InsideArchives",
                                {"/c/one.zip/games/elite.d64", "/c/two.zip/games/elite.d64"},
                                {"elite.d64 (/c/one.zip/games)", "elite.d64 (/c/two.zip/games)"}},
                      LabelCase{
                          "LetterCaseTellsNamesApart", {"/c/a/Disk.d64", "/c/b/disk.d64"}, {"Disk.d64", "disk.d64"}}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(QueueRowLabels, FollowTheQueueWhenRefreshed) {
  ProcessQueue queue;
  queue.Add("/c/a/disk1.d64", "disk1.d64");
  queue.Add("/c/b/disk1.d64", "disk1.d64");
  QueueRowLabels labels;
  labels.Refresh(queue);
  EXPECT_EQ(labels.Label(queue, 1), "disk1.d64 (/c/b)");
  // With row 0 removed, "/c/b/disk1.d64" is the only disk1.d64 left, so after the refresh its
  // label loses the folder.
  queue.RemoveAt(0);
  labels.Refresh(queue);
  EXPECT_EQ(labels.Label(queue, 0), "disk1.d64");
}

}  // namespace
}  // namespace velmarine
