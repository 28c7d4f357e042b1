#include "catalog/read_ahead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/d64_builder.h"

using namespace velmarine::disk;

namespace velmarine::catalog {
namespace {

void WriteDisk(const std::string& path, const std::string& name, int blocks) {
  test::D64Builder image;
  image.DiskName(name).Entry(1, 0, 0x82, name, blocks);
  const std::vector<std::uint8_t> bytes = image.Bytes();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each disk of a run of many more than the read-ahead holds at once comes
// back in the order given, with its own facts: every third is missing.
TEST(ReadAheadTest, HandsBackEachReadInTheOrderGiven) {
  const test::TempDir dir("read-ahead");
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i) {
    const std::string path = dir.File("disk" + std::to_string(i) + ".d64");
    if (i % 3 != 0) WriteDisk(path, "DISK", i);
    paths.push_back(path);
  }
  ReadAhead reads;
  std::size_t given = 0;
  std::size_t taken = 0;
  while (taken < paths.size()) {
    while (given < paths.size() && !reads.Full()) {
      reads.Give(paths[given]);
      EXPECT_TRUE(reads.Holds(paths[given]));
      ++given;
    }
    ASSERT_FALSE(reads.Empty());
    ReadAhead::Read& read = reads.Oldest();
    ASSERT_EQ(read.Path, paths[taken]);
    if (taken % 3 == 0) {
      EXPECT_EQ(read.Outcome, LoadOutcome::NotFound) << read.Path;
    } else {
      ASSERT_EQ(read.Outcome, LoadOutcome::Loaded) << read.Path;
      ASSERT_EQ(read.Record.Entries.size(), 1U);
      EXPECT_EQ(read.Record.Entries[0].Record.Blocks, static_cast<std::uint16_t>(taken)) << read.Path;
    }
    reads.DropOldest();
    EXPECT_FALSE(reads.Holds(paths[taken]));
    ++taken;
  }
  EXPECT_TRUE(reads.Empty());
}

// Reads given and never taken are dropped when the read-ahead goes: nothing hangs.
TEST(ReadAheadTest, GoesWithReadsNotTaken) {
  const test::TempDir dir("read-ahead");
  const std::string path = dir.File("one.d64");
  WriteDisk(path, "ONE", 1);
  ReadAhead reads;
  while (!reads.Full()) reads.Give(path);
  EXPECT_EQ(reads.Oldest().Outcome, LoadOutcome::Loaded);
}

}  // namespace
}  // namespace velmarine::catalog
