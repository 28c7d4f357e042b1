// Dropped paths join the queue as the command-line tool queues the same
// inputs: the same disks, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fake_window_view.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "window/window_controller.h"

using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

class DroppedInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"loose.d64", "tree/b.d64", "tree/a.d64", "tree/deeper/z.d64", "tree/deeper/y.D81x"}) {
      fs::create_directories(fs::path(dir.File(name)).parent_path());
      test::D64Builder().DiskName(fs::path(name).stem().string()).WriteTo(dir.File(name));
    }
    test::WriteArchive(dir.File("games.zip"), test::ArchiveKind::Zip,
                       {{"z/last.d64", test::D64Builder().Bytes()}, {"first.d64", test::D64Builder().Bytes()}});
    controller.Start();
  }
  // The paths `velmarine-cli list --json` lists, in its order.
  static std::vector<std::string> ToolQueue(const std::vector<std::string>& inputs) {
    test::CliRun run;
    run.Args = {"list", "--json"};
    run.Args.insert(run.Args.end(), inputs.begin(), inputs.end());
    const test::CliResult r = test::RunCli(run);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> paths;
    const std::regex path(R"re("path":"([^"]*)")re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), path); it != std::sregex_iterator(); ++it)
      paths.push_back((*it)[1]);
    return paths;
  }
  test::TempDir dir{"dropped-inputs"};
  test::FakeWindowView view;
  WindowController controller{view};
};

TEST_F(DroppedInputsTest, TheWindowQueuesWhatTheToolQueuesInTheSameOrder) {
  // A disk, a folder tree that holds it again, an archive, a disk inside the archive queued already.
  const std::vector<std::string> inputs = {dir.File("tree/a.d64"), dir.File("tree"), dir.File("games.zip"),
                                           dir.File("games.zip/first.d64"), dir.File("loose.d64")};
  controller.HandleDrop(inputs);
  const std::vector<std::string> tool = ToolQueue(inputs);
  EXPECT_EQ(controller.Queue().Paths(), tool);
  const std::vector<std::string> expected = {dir.File("tree/a.d64"),          dir.File("tree/deeper/z.d64"),
                                             dir.File("tree/b.d64"),          dir.File("games.zip/z/last.d64"),
                                             dir.File("games.zip/first.d64"), dir.File("loose.d64")};
  EXPECT_EQ(tool, expected);
  EXPECT_TRUE(view.messages.empty());
}

// An archive dropped on the window queues its disks, as the tool queues an
// archive named as an input; one that cannot be read is said, as a folder
// that cannot be read is.
TEST_F(DroppedInputsTest, ADroppedArchiveQueuesItsDisksAndAnUnreadableOneIsSaid) {
  std::ofstream(dir.File("broken.zip")) << "not an archive at all";
  controller.HandleDrop({dir.File("games.zip"), dir.File("broken.zip")});
  EXPECT_EQ(controller.Queue().Paths(),
            (std::vector<std::string>{dir.File("games.zip/z/last.d64"), dir.File("games.zip/first.d64")}));
  EXPECT_EQ(controller.App().CurrentDiskPath, dir.File("games.zip/z/last.d64"));
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  EXPECT_EQ(view.messages[0].Text,
            "1 folder or file could not be read; the disks in them were not added. The details list them.");
  EXPECT_EQ(view.messages[0].Details.rfind(dir.File("broken.zip") + ": damaged archive (", 0), 0u)
      << view.messages[0].Details;
}

// A tar's hard link to no file before it cannot be read (tar cannot extract
// it either): the window names it with the reason, as the tool does.
TEST_F(DroppedInputsTest, ADiskInADroppedArchiveThatCannotBeReadIsSaid) {
  const std::string tar = test::WriteArchive(
      dir.File("ahead.tar"), test::ArchiveKind::Ustar,
      {test::ArchiveEntry::HardLink("early.d64", "late.d64"), {"late.d64", test::D64Builder().Bytes()}});
  controller.HandleDrop({tar});
  EXPECT_EQ(controller.Queue().Paths(), std::vector<std::string>{tar + "/late.d64"});
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].Type, WindowMessage::Kind::Warning);
  EXPECT_EQ(view.messages[0].Details, tar + "/early.d64: a hard link to late.d64, which no member before it holds\n");
}

}  // namespace
}  // namespace velmarine
