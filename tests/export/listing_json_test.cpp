#include "export/listing_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/application.h"
#include "support/d64_builder.h"
#include "support/json_reference.h"
#include "text/base64.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::text;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// The reference: the listing's object built as a nlohmann document and
// serialised, invalid UTF-8 replaced, DEL and U+0080 to U+009F then written
// as \u escapes.
nlohmann::json LineJson(const ListingLine& line, LineRule rule, CharacterSet characterSet) {
  return {{"text", Latin1ToUtf8(ConvertListingLine(line, rule, characterSet))},
          {"codes", std::vector<std::uint16_t>(line.begin(), line.end())}};
}

std::string ReferenceLine(const std::string& path, const DirectoryListing& listing, CharacterSet characterSet) {
  nlohmann::json entries = nlohmann::json::array();
  for (int k = 0; k <= listing.LastEntry; ++k) {
    const DirectoryEntry& e = listing.Entries[static_cast<std::size_t>(k)];
    entries.push_back({{"blocks", LineJson(e.BlocksColumn, LineRule::Body, characterSet)},
                       {"name", LineJson(e.NameColumn, LineRule::Body, characterSet)},
                       {"type", LineJson(e.TypeColumn, LineRule::Body, characterSet)}});
  }
  nlohmann::json object = {{"header", LineJson(listing.HeaderLine, LineRule::Header, characterSet)},
                           {"entries", std::move(entries)},
                           {"footer", LineJson(listing.FooterLine, LineRule::Body, characterSet)},
                           {"lastEntry", listing.LastEntry},
                           {"noEntryRows", listing.NoEntryRows},
                           {"hiddenText", listing.HiddenText}};
  object["path"] = path;
  if (!text_encoding::IsValidUtf8(path)) object["pathBytes"] = Base64(path);
  if (!listing.ReadError.empty()) object["readError"] = listing.ReadError;

  return test::ReferenceJson(object) + '\n';
}

// Loads each disk under each of the given paths and compares both writers'
// lines in both character sets.
void ExpectReferenceLines(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    Application app;
    ASSERT_EQ(app.LoadDiskAt(path), LoadOutcome::Loaded) << path;
    for (const CharacterSet characterSet : {CharacterSet::UpperCase, CharacterSet::LowerCase}) {
      std::string written = "{}\n";  // appended to, not replaced
      AppendListingJsonLine(written, path, app.Listing, characterSet);
      EXPECT_EQ(written, "{}\n" + ReferenceLine(path, app.Listing, characterSet))
          << path << (characterSet == CharacterSet::LowerCase ? " (lower case)" : " (upper case)");
    }
  }
}

TEST(ListingJsonLine, CorpusMatchesTheDocumentsSerialisation) {
  const std::vector<std::string> disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "no sample disks";
  ExpectReferenceLines(disks);
}

// Each sample disk under a name that is not valid UTF-8 and holds controls:
// "path" with U+FFFD and escapes, and "pathBytes".
TEST(ListingJsonLine, PathsOfOtherBytesMatchTheDocumentsSerialisation) {
  const std::vector<std::string> disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "no sample disks";
  test::TempDir dir("listing-json-paths");
  const std::vector<std::string> names = {"spi\xE9l.d64",           "tab\there\x01\x1F.d64",
                                          "del\x7F c1\xC2\x85.d64", "quote\" back\\slash.d64",
                                          "cut\xE2\x82.d64",        "line\nend\r.d64"};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < disks.size(); ++i) {
    const std::string path = dir.File(std::to_string(i) + names[i % names.size()]);
    fs::create_hard_link(disks[i], path);
    paths.push_back(path);
  }
  ExpectReferenceLines(paths);
}

// Names, disk name and spare header bytes of every byte, so that the texts
// hold quotes, backslashes and controls; a second disk with a sector that
// cannot be read carries a read error.
TEST(ListingJsonLine, EveryByteInTheDirectoryMatchesTheDocumentsSerialisation) {
  test::TempDir dir("listing-json-bytes");
  test::D64Builder builder;
  std::string diskName;
  for (int c = 0; c < 16; ++c) diskName += static_cast<char>(c * 16 + 2);
  builder.DiskName(diskName);
  std::string hidden;
  for (int c = 0; c < 89; ++c) hidden += static_cast<char>(c * 3);
  builder.HiddenText(hidden);
  builder.Files(16);
  for (int k = 0; k < 16; ++k) {
    std::vector<std::uint8_t> name;
    for (int i = 0; i < 16; ++i) name.push_back(static_cast<std::uint8_t>(k * 16 + i));
    builder.EntryNameBytes(1 + 3 * (k / 8), k % 8, name);
  }
  const std::string everyByte = builder.WriteTo(dir.File("every byte.d64"));
  // Error bytes after the image; 18/4, the second directory sector, reads "23 READ ERROR".
  test::D64Builder errors;
  errors.Files(16).Size(175531);
  errors.At(174848 + 17 * 21 + 4) = 0x05;
  const std::string broken = errors.WriteTo(dir.File("broken.d64"));
  Application app;
  ASSERT_EQ(app.LoadDiskAt(broken), LoadOutcome::Loaded);
  EXPECT_FALSE(app.Listing.ReadError.empty()) << "the second disk must carry a read error";
  ExpectReferenceLines({everyByte, broken});
}

}  // namespace
}  // namespace velmarine
