/*
 * Checks FileNamePart and FolderOf against a table: a trailing slash gives an empty file name, a
 * bare or empty path gives folder ".", a file at the root gives "/", and a ".zip" component is
 * treated as an ordinary folder.
 */
#include <gtest/gtest.h>

#include "io/path_parts.h"

using namespace velmarine::io;

namespace velmarine {
namespace {

TEST(PathParts, FileNameAndFolderOfEachShapeOfPath) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* folder;
  } cases[] = {
      {"/home/c64/elite.d64", "elite.d64", "/home/c64"},
      {"/elite.d64", "elite.d64", "/"},
      {"elite.d64", "elite.d64", "."},
      {"games.zip/Elite/elite.d64", "elite.d64", "games.zip/Elite"},
      {"/home/c64/", "", "/home/c64"},
      {"", "", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.fileName) << c.path;
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
  }
}

}  // namespace
}  // namespace velmarine
