// The format table, and every list of formats outside it checked against it:
// the desktop files, the manual pages, the manual, the packages' texts and
// the comments of the code name the formats the table holds, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "disk/disk_loader.h"
#include "disk/format_table.h"
#include "disk/image_format.h"

using namespace velmarine::disk;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

fs::path SourceFile(const std::string& relative) { return fs::path(VELMARINE_SOURCE_DIR) / relative; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const FormatRow& row : FormatTable()) names.emplace_back(row.Name);
  return names;
}

std::vector<std::string> TableMimeTypes() {
  std::vector<std::string> types;
  for (const FormatRow& row : FormatTable()) types.emplace_back(row.MimeType);
  return types;
}

// The format a name or extension at `at` of the text stands for, as a word
// of its own ("D64", ".d71", "*.T64", "x-g64"); its length in `length`.
std::optional<ImageFormat> FormatWordAt(std::string_view text, std::size_t at, std::size_t& length) {
  static const std::vector<std::pair<std::string_view, ImageFormat>> kWords = [] {
    std::vector<std::pair<std::string_view, ImageFormat>> words;
    for (const FormatRow& row : FormatTable()) {
      words.emplace_back(row.Name, row.Id);
      for (const std::string_view extension : row.Extensions) words.emplace_back(extension, row.Id);
    }
    return words;
  }();
  if (!IsAlnum(text[at]) || (at > 0 && IsAlnum(text[at - 1]))) return std::nullopt;
  for (const auto& [word, format] : kWords) {
    if (at + word.size() > text.size() ||
        !std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, char b) { return Upper(a) == Upper(b); }))
      continue;
    if (at + word.size() < text.size() && IsAlnum(text[at + word.size()])) continue;
    length = word.size();
    return format;
  }
  return std::nullopt;
}

// Whether the text between two format words only joins them into a list:
// blanks, punctuation, quotes, comment marks, "and", "or", "x-".
bool OnlyJoins(std::string_view between) {
  std::size_t at = 0;
  while (at < between.size()) {
    if (std::string_view(" \t\n,;/\"'*.()|`\\#").find(between[at]) != std::string_view::npos) {
      ++at;
      continue;
    }
    bool joined = false;
    for (const std::string_view word : {"and", "or", "x-"}) {
      if (between.substr(at, word.size()) == word &&
          (word == "x-" || at + word.size() == between.size() || !IsAlnum(between[at + word.size()]))) {
        at += word.size();
        joined = true;
        break;
      }
    }
    if (!joined) return false;
  }
  return true;
}

// The lists of three or more formats in a text: runs of format words joined
// by OnlyJoins, each as the names of the formats it names, with its line.
struct FormatList {
  std::vector<std::string> Names;
  std::size_t Line = 0;
};

std::vector<FormatList> ListsOfFormats(std::string_view text) {
  std::vector<FormatList> lists;
  FormatList run;
  std::size_t runEnd = 0;
  auto close = [&] {
    if (run.Names.size() >= 3) lists.push_back(run);
    run = {};
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t length = 0;
    const std::optional<ImageFormat> format = FormatWordAt(text, at, length);
    if (!format) continue;
    if (!run.Names.empty() && !OnlyJoins(text.substr(runEnd, at - runEnd))) close();
    if (run.Names.empty()) run.Line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
    run.Names.emplace_back(FormatName(*format));
    runEnd = at + length;
    at += length - 1;
  }
  close();
  return lists;
}

// The files a list of formats may be written in: the shipped texts and the code.
std::vector<fs::path> FilesThatMayListFormats() {
  std::vector<fs::path> files = {SourceFile("README.md"), SourceFile("CMakeLists.txt")};
  for (const char* folder : {"doc", "man", "desktop", "completions", "cmake", "src"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SourceFile(folder))) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && extension != ".svg" && extension != ".tga" && extension != ".qrc")
        files.push_back(entry.path());
    }
  }
  return files;
}

// Each value of an attribute or element in an XML text, in order.
std::vector<std::string> Values(const std::string& text, const std::string& before, const std::string& after) {
  std::vector<std::string> values;
  for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
    const std::size_t begin = at + before.size();
    values.push_back(text.substr(begin, text.find(after, begin) - begin));
  }
  return values;
}

TEST(FormatTable, HasAWholeRowForEachFormatInItsOrder) {
  std::set<std::string> names;
  std::set<std::string> extensions;
  std::set<std::string> types;
  std::size_t index = 0;
  for (const FormatRow& row : FormatTable()) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(static_cast<std::size_t>(row.Id), index++);
    EXPECT_EQ(&RowOf(row.Id), &row);
    EXPECT_TRUE(names.insert(std::string(row.Name)).second);
    EXPECT_TRUE(types.insert(std::string(row.MimeType)).second);
    EXPECT_FALSE(row.Extensions.empty());
    for (const std::string_view extension : row.Extensions) {
      EXPECT_TRUE(extensions.insert(std::string(extension)).second) << extension;
      EXPECT_TRUE(std::none_of(extension.begin(), extension.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) != 0;
      })) << extension;
    }
    EXPECT_FALSE(row.Description.empty());
    EXPECT_FALSE(row.Declined.empty());
    EXPECT_NE(row.ReadListed, nullptr);
    EXPECT_NE(row.Decode, nullptr);
    EXPECT_FALSE(row.ListingWindows[0].empty());
    EXPECT_GT(row.LongestImage, 0);
    EXPECT_GT(row.KeptWhole, 0);
    EXPECT_LE(row.Signature.size(), kSignatureBytes);
    // Its declined outcome is its own, said in its own words.
    EXPECT_EQ(FormatNotHeld(NotOfFormat(row.Id)), row.Id);
    EXPECT_EQ(DescribeOutcome(NotOfFormat(row.Id)), row.Declined);
    EXPECT_EQ(CheckImageSize(row.Id, row.Sizes.empty() ? row.MinimumSize - 1 : row.Sizes.front() - 1),
              NotOfFormat(row.Id));
  }
  EXPECT_EQ(DescribeOutcome(LoadOutcome::TooSmall), "smaller than 100000 bytes");
  std::string sentence;  // "D64, D71, ... or <the last>"
  for (const std::string& name : TableNames()) sentence += (sentence.empty() ? "" : ", ") + name;
  sentence.replace(sentence.rfind(", "), 2, " or ");
  EXPECT_EQ(FormatNames(" or "), sentence);
  EXPECT_TRUE(sentence.starts_with("D64, D71, "));
}

// A name claims the format of each of the table's extensions, in any letter case.
TEST(FormatTable, EachExtensionClaimsItsFormat) {
  for (const FormatRow& row : FormatTable()) {
    for (const std::string_view extension : row.Extensions) {
      const std::string lower = "game." + std::string(extension);
      const std::string upper = "GAME." + UpperText(extension);
      EXPECT_EQ(FormatClaimedBy(lower), row.Id) << lower;
      EXPECT_EQ(FormatClaimedBy(upper), row.Id) << upper;
      EXPECT_TRUE(EndsWithFormatExtension(upper)) << upper;
      EXPECT_FALSE(EndsWithFormatExtension("." + std::string(extension))) << extension;
      EXPECT_TRUE(MentionsDiskImage("a" + lower + ".txt")) << lower;
    }
  }
}

TEST(FormatLists, EveryListOfThreeOrMoreFormatsNamesTheTable) {
  const std::vector<std::string> table = TableNames();
  std::size_t lists = 0;
  for (const fs::path& file : FilesThatMayListFormats()) {
    for (const FormatList& list : ListsOfFormats(ReadText(file))) {
      ++lists;
      std::string shown;
      for (const std::string& name : list.Names) shown += name + " ";
      EXPECT_EQ(list.Names, table) << file.string() << ":" << list.Line << " lists " << shown;
    }
  }
  EXPECT_GE(lists, 5u);  // the desktop entry, the manual pages, the manual, the README, the packages
}

TEST(FormatLists, FindsAListWithAFormatMissing) {
  EXPECT_EQ(ListsOfFormats("reads D64, D71, D81 and G64 images").front().Names,
            (std::vector<std::string>{"D64", "D71", "D81", "G64"}));
  EXPECT_EQ(ListsOfFormats("// *.d64, *.d71,\n// *.g64 or `.T64`").front().Line, 1u);
  EXPECT_TRUE(ListsOfFormats("a D71 or D81 by its size, a G64 by its signature").empty());
  EXPECT_TRUE(ListsOfFormats("D64 images, D71 images and D81 images").empty());
}

TEST(FormatLists, TheDesktopFilesDeclareTheTablesTypes) {
  const std::vector<std::string> types = TableMimeTypes();
  const std::string mime = ReadText(SourceFile("desktop/velmarine-d64.xml"));
  EXPECT_EQ(Values(mime, "<mime-type type=\"", "\""), types);
  std::string entryTypes;
  for (const std::string& type : types) entryTypes += type + ";";
  const std::string entry = ReadText(SourceFile("desktop/velmarine.desktop"));
  EXPECT_NE(entry.find("\nMimeType=" + entryTypes + "\n"), std::string::npos) << entry;
  EXPECT_EQ(Values(ReadText(SourceFile("desktop/velmarine.metainfo.xml.in")), "<mediatype>", "<"), types);
  // Each type: the row's comment, a glob a extension, and magic for a signature.
  for (const FormatRow& row : FormatTable()) {
    SCOPED_TRACE(row.Name);
    const std::size_t begin = mime.find("<mime-type type=\"" + std::string(row.MimeType) + "\"");
    ASSERT_NE(begin, std::string::npos);
    const std::string block = mime.substr(begin, mime.find("</mime-type>", begin) - begin);
    EXPECT_EQ(Values(block, "<comment>", "<"), std::vector<std::string>{std::string(row.Description)});
    std::vector<std::string> globs;
    for (const std::string_view extension : row.Extensions) globs.push_back("*." + std::string(extension));
    EXPECT_EQ(Values(block, "<glob pattern=\"", "\""), globs);
    const std::vector<std::string> magic = Values(block, "value=\"", "\"");
    EXPECT_EQ(magic.empty(), row.Signature.empty());
    for (const std::string& value : magic) EXPECT_TRUE(value.starts_with(row.Signature)) << value;
  }
}

TEST(FormatLists, TheToolsManualPageNamesEachExtension) {
  const std::string page = ReadText(SourceFile("man/velmarine-cli.1"));
  const std::size_t begin = page.find("\n.SH FORMATS\n");
  ASSERT_NE(begin, std::string::npos);
  // The formats' paragraph, before the archives the disks may be read from.
  const std::string section = page.substr(begin, page.find("inside archives", begin) - begin);
  std::vector<std::string> named;
  std::vector<std::string> extensions;
  for (const std::string& value : Values(section, "\n.B .", "\n")) named.push_back(value);
  for (const FormatRow& row : FormatTable())
    for (const std::string_view extension : row.Extensions) extensions.emplace_back(extension);
  EXPECT_EQ(named, extensions);
}

}  // namespace
}  // namespace velmarine
