/*
 * Tests the browser's path logic apart from any widget: the list of top-level places, the step
 * that opening a row gives (into a folder, up with '..', to the top level, or not opened), and the
 * rows a folder or a zip archive lists. Each test builds real files in a temporary folder and
 * compares the returned rows or step fields, so the filtering and ordering come from
 * ListFolderRows, ListBrowserRows and ListedBefore themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk/format_table.h"
#include "support/archive_builder.h"
#include "support/d64_builder.h"
#include "text/name_order.h"
#include "window/browser_places.h"

using namespace velmarine::disk;
using namespace velmarine::text;
using namespace velmarine::window;

namespace velmarine {
namespace {

namespace fs = std::filesystem;
using Kind = BrowserStep::Kind;

// Of the nine volumes only those below /media, /mnt and /run/media are expected, in the given
// order and the repeated one once, after root and home.
TEST(BrowserPlaces, RootHomeThenTheMountedDrivesOnceEach) {
  const std::vector<std::string> volumes = {"/",         "/media/c64/DISKS", "/boot/efi",        "/mnt/usb",
                                            "/home",     "/run/media/c64/X", "/media/c64/DISKS", "/mnt",
                                            "/srv/media"};
  EXPECT_EQ(BrowserPlaces("/home/c64", volumes),
            (std::vector<std::string>{"/", "/home/c64", "/media/c64/DISKS", "/mnt/usb", "/run/media/c64/X"}));
  // With no volumes at all, root and home are still listed.
  EXPECT_EQ(BrowserPlaces("/root", {}), (std::vector<std::string>{"/", "/root"}));
}

class BrowserSteps : public ::testing::Test {
 protected:
  test::TempDir dir{"browser-steps"};
  // Directories are passed with a trailing slash, as the cases below show; the top level is the
  // empty string.
  std::string Folder() const { return dir.path() + "/"; }
};

TEST_F(BrowserSteps, DotDotOpensTheFolderAboveAndAtTheRootTheTopLevel) {
  fs::create_directories(dir.File("games/sub"));
  // '..' at / leads to the top level with / selected, '..' elsewhere leads to the parent with the
  // folder just left selected, a name opens that subfolder, and a top-level place opens itself.
  struct Case {
    std::string directory;
    std::string row;
    Kind kind;
    std::string folder;
    std::string select;  // going up: the folder left
  } cases[] = {
      {"/", "..", Kind::TopLevel, "", "/"},
      {Folder() + "games/sub/", "..", Kind::Folder, dir.File("games"), "sub"},
      {Folder() + "games/", "..", Kind::Folder, dir.path(), "games"},
      {Folder(), "games", Kind::Folder, dir.File("games"), ""},
      {"/usr/", "..", Kind::Folder, "/", "usr"},
      {"", "/", Kind::Folder, "/", ""},  // a place of the top level
      {"", dir.path(), Kind::Folder, dir.path(), ""},
  };
  for (const Case& c : cases) {
    const BrowserStep step = OpenFolderRow(c.directory, c.row);
    EXPECT_EQ(step.Type, c.kind) << c.directory << " + " << c.row;
    EXPECT_EQ(step.Folder, c.folder) << c.directory << " + " << c.row;
    EXPECT_EQ(step.Select, c.select) << c.directory << " + " << c.row;
  }
}

TEST_F(BrowserSteps, AFolderThatCannotBeListedStaysClosed) {
  // A plain file and a missing name both give NotOpened while still reporting the path that was
  // tried.
  std::ofstream(dir.File("plain.txt")) << "not a folder";
  for (const char* row : {"missing", "plain.txt"}) {
    const BrowserStep step = OpenFolderRow(Folder(), row);
    EXPECT_EQ(step.Type, Kind::NotOpened) << row;
    EXPECT_EQ(step.Folder, dir.File(row));
    EXPECT_FALSE(CanListFolder(dir.File(row)));
  }
  // The empty path is the top level, not a folder that can be listed.
  EXPECT_FALSE(CanListFolder(""));
  EXPECT_TRUE(CanListFolder(dir.path()));

  // Without read or search permission (root may list every folder).
  fs::create_directories(dir.File("locked"));
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0), 0);
  // Root is not held back by permission bits, so the mode-0 check runs only for other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(OpenFolderRow(Folder(), "locked").Type, Kind::NotOpened);
    EXPECT_FALSE(CanListFolder(dir.File("locked")));
  }
  ::chmod(dir.File("locked").c_str(), 0700);
}

}  // namespace
}  // namespace velmarine

namespace velmarine {
namespace {

// The rows of a folder with every kind of entry the browser meets.
TEST(FolderRowsListed, DotDotFoldersThenDisksEachInNameOrderWithoutHiddenOrOtherFiles) {
  test::TempDir dir("folder-rows");
  for (const char* name : {"disk10.d64", "Disk2.D64", "disk1.d64", "tape.T64", "big.d81", "side.d71", "stream.g64",
                           "notes.txt", "d64", ".hidden.d64", "archive.zip"})
    std::ofstream(dir.File(name)) << "x";
  // Directories with disk-like names (folder.d64, old.d64s) must list as folders, and .git is
  // hidden.
  for (const char* name : {"zeta", "Alpha", "old.d64s", "folder.d64", ".git"}) fs::create_directories(dir.File(name));
  // Links are followed: a link to a folder lists as a folder, a link to a disk as a disk, and the
  // link to a missing target must not appear.
  fs::create_symlink(dir.File("Alpha"), dir.File("link-to-folder"));
  fs::create_symlink(dir.File("disk1.d64"), dir.File("link.d64"));
  fs::create_symlink(dir.File("nothing.d64"), dir.File("broken.d64"));

  std::vector<std::string> names;
  std::vector<bool> folders;
  for (const BrowserRow& row : ListFolderRows(dir.path())) {
    names.push_back(row.Name);
    folders.push_back(row.Folder);
  }
  // The archive opens like a folder: it is listed with them.
  const std::vector<std::string> expected = {"..",         "Alpha",    "archive.zip", "folder.d64", "link-to-folder",
                                             "old.d64s",   "zeta",     "big.d81",     "disk1.d64",  "Disk2.D64",
                                             "disk10.d64", "link.d64", "side.d71",    "stream.g64", "tape.T64"};
  // After '..', folders (the archive among them) come before disks, each group ignoring case with
  // numbers by value (disk1, Disk2, disk10); notes.txt, the bare d64, the hidden disk and the
  // broken link are left out.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(folders, (std::vector<bool>{true, true, true, true, true, true, true, false, false, false, false, false,
                                        false, false, false}));
}

// The browser lists the files of every extension of the format table, in
// either letter case, and no name that only contains one.
TEST(FolderRowsListed, TheFilesOfEachFormatOfTheTable) {
  test::TempDir dir("format-rows");
  // '..' stays first; only the rest is sorted, using the browser's own ListedBefore order.
  std::vector<std::string> expected = {".."};
  for (const FormatRow& row : FormatTable()) {
    for (const std::string_view extension : row.Extensions) {
      std::string upper(extension);
      // The cast to unsigned char keeps toupper from receiving a negative char value.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& name : {"a." + std::string(extension), "B." + upper}) {
        std::ofstream(dir.File(name)) << "x";
        expected.push_back(name);
      }
      // A name with the extension followed by .txt must not be listed.
      std::ofstream(dir.File("c." + std::string(extension) + ".txt")) << "x";
    }
  }
  std::vector<std::string> names;
  for (const BrowserRow& row : ListFolderRows(dir.path())) names.push_back(row.Name);
  std::sort(expected.begin() + 1, expected.end(),
            [](const std::string& a, const std::string& b) { return ListedBefore(a, b); });
  EXPECT_EQ(names, expected);
}

// A zip in the browser: its disks by their paths inside, in name order; it
// opens like a folder, and ".." leads back to its folder with it selected.
TEST(FolderRowsListed, AnArchiveOpensLikeAFolderOfItsDisks) {
  test::TempDir dir("archive-rows");
  // One disk image with one file, stored under three names; readme.txt must not show inside the
  // archive.
  const std::vector<std::uint8_t> disk = test::D64Builder().Files(1).Bytes();
  test::WriteArchive(dir.File("games.zip"), test::ArchiveKind::Zip,
                     {{"Elite/elite.d64", disk}, {"readme.txt", {'x'}}, {"b.d64", disk}, {"A.D64", disk}});
  const BrowserStep into = OpenFolderRow(dir.path() + "/", "games.zip");
  EXPECT_EQ(into.Type, Kind::Folder);
  EXPECT_EQ(into.Folder, dir.File("games.zip"));
  std::vector<std::string> names;
  for (const BrowserRow& row : ListBrowserRows(into.Folder + "/")) names.push_back(row.Name);
  // Rows inside the archive keep their inner folder, and ignoring case A.D64 comes before b.d64,
  // which comes before Elite/elite.d64.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "A.D64", "b.d64", "Elite/elite.d64"}));
  const BrowserStep up = OpenFolderRow(into.Folder + "/", "..");
  EXPECT_EQ(up.Folder, dir.path());
  EXPECT_EQ(up.Select, "games.zip");
  // Not an archive after all: only "..".
  std::ofstream(dir.File("broken.zip")) << "not a zip";
  // A .zip that cannot be read as an archive still opens, to just '..'.
  EXPECT_EQ(ListBrowserRows(dir.File("broken.zip") + "/").size(), 1u);
}

TEST(FolderRowsListed, AFolderThatCannotBeReadListsOnlyDotDot) {
  // An unreadable folder still lists '..', so there is always a row that leads back up.
  const std::vector<BrowserRow> rows = ListFolderRows("/no/such/folder");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "..");
}

}  // namespace
}  // namespace velmarine
