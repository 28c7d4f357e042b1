/*
 * Exercises the text and CSV directory exports end to end. Each test builds disk images or
 * archives in a temporary folder, runs ExportTxt or ExportCsv on a queue of their paths, then
 * compares the bytes written with an expected listing or checks the ExportReport. The fixture ties
 * options and readers to one Application. A test that changes the view must pass InView() for the
 * change to reach the output, and a test that reads archives must pass WithAppReaders() so that
 * app.Archives can count the passes. The failure tests check that an earlier output file stays
 * whole and that no file with .vlmrn- in its name is left behind.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "export/taken_disks.h"
#include "export/text_export.h"
#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"
#include "support/image_builders.h"

using namespace velmarine::app;
using namespace velmarine::exporting;

namespace velmarine {
namespace {

using test::D64Builder;

class TextExportTest : public ::testing::Test {
 protected:
  // Disk() and dir.File() place every image and output here, and the failure tests walk this
  // folder to look for leftover files.
  test::TempDir dir{"text-export"};
  Application app;  // its view is the one exported; its reader reads the archives

  // The export's text options in the application's view.
  TextExportOptions InView() const {
    TextExportOptions options;
    // Only the charset is carried over. Encoding and stream keep their defaults, so a test that
    // wants UTF-8 or a stream sets those on its own options.
    options.Charset = app.View.Charset;
    return options;
  }
  // An export that reads with the application's loader and archive reader.
  ExportProgress WithAppReaders() {
    ExportProgress progress;
    // Pointing the export at the application's loader and archive reader lets a test read
    // app.Archives.Passes() afterwards to count how often an archive was read through.
    progress.Loader = &app.Loader;
    progress.Archives = &app.Archives;
    return progress;
  }

  // Returns the path the export is given, which is also the path the expected text names on its
  // first line.
  std::string Disk(const D64Builder& image, const std::string& name) { return image.WriteTo(dir.File(name)); }
  // Builds the image most tests list: a 12-block PRG, a type-0 entry with an empty name that lists
  // as --- with 0 blocks, and a 300-block SEQ whose name holds a pound sign and a semicolon, the
  // case CSV must quote.
  static D64Builder Demo() {
    D64Builder image;
    image.DiskName("DEMO")
        .DiskId("XY\xA0"
                "2A")
        .Entry(1, 0, 0x82, "HELLO", 12)
        .Entry(1, 1, 0x00, "", 0);
    image.Entry(1, 2, 0x81,
                "\x5C"
                "5 A;B",
                300);  // pound sign and a semicolon
    return image;
  }
};

// Pins the whole default text file. It holds the path and a colon, underscore rules around the
// header line, and one fixed-width row per entry. Then come the blocks free line, three blank
// lines and a trailer line, with every line ended by CR LF. The pound sign comes out as byte A3.
TEST_F(TextExportTest, RegularTextIsWindows1252WithCrLfAndTrailer) {
  const std::string disk = Disk(Demo(), "demo.d64");
  const std::string out = dir.File("out.txt");
  // No progress and no options are passed, so this is the output of an export left at its
  // defaults.
  const ExportReport r = ExportTxt({disk}, out);
  ASSERT_TRUE(r.Complete()) << r.Error;
  // QueuedDisks counts the paths handed in, whether or not they load.
  EXPECT_EQ(r.QueuedDisks, 1);
  const std::string expected = disk + ":\r\n"
                                      "__________________________\r\n"
                                      "0   \"DEMO            \" XY 2A\r\n"
                                      "__________________________\r\n"
                                      "12  \"HELLO\"           PRG \r\n"
                                      "0   \"\"                --- \r\n"
                                      "300 \"\xA3"
                                      "5 A;B\"          SEQ \r\n"
                                      "664 BLOCKS FREE.  \r\n"
                                      "__________________________\r\n"
                                      "\r\n\r\n\r\n"
                                      "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ]\r\n";
  EXPECT_EQ(test::ReadFileBytes(out), expected);
}

// A queue that names an archive's disks out of its order reads the archive once.
TEST_F(TextExportTest, DisksOfAnArchiveInAnyOrderAreReadInOnePass) {
  std::vector<test::ArchiveEntry> entries;
  // Twelve disks, each with its own name and its own archive entry.
  for (int i = 0; i < 12; ++i) {
    D64Builder image;
    image.DiskName("DISK " + std::to_string(i));
    entries.push_back({"d" + std::to_string(i) + ".d64", image.Bytes()});
  }
  const std::string zip = test::WriteArchive(dir.File("set.zip"), test::ArchiveKind::Zip, entries);
  std::vector<std::string> queue;
  // The queue visits the entries in a shuffled order, so most disks are met in the archive before
  // their turn comes.
  for (const int i : {11, 3, 7, 0, 9, 1, 10, 5, 2, 8, 4, 6}) queue.push_back(zip + "/d" + std::to_string(i) + ".d64");
  const ExportReport r = ExportTxt(queue, dir.File("out.txt"), WithAppReaders());
  ASSERT_TRUE(r.Complete()) << r.Error;
  EXPECT_EQ(r.WrittenDisks.size(), 12u);
  // A single pass shows the archive was not reopened for each disk that came out of order.
  EXPECT_EQ(app.Archives.Passes(), 1u);
  const std::string text = test::ReadFileBytes(dir.File("out.txt"));
  // Output still follows queue order: DISK 11 was queued first and DISK 3 second. The trailing
  // space matches only the padded header of that exact name, since DISK 1 alone would also find
  // DISK 10 and DISK 11.
  EXPECT_LT(text.find("\"DISK 11"), text.find("\"DISK 3 "));
  EXPECT_LT(text.find("\"DISK 5 "), text.find("\"DISK 6 "));
}

// Disks held while the archive is read out of order keep their own format.
TEST_F(TextExportTest, DisksOfOtherFormatsInAnArchiveReadOutOfOrderListAsThemselves) {
  test::D81Builder d81;
  d81.DiskName("BIG DISK").Entry(3, 0, 0x82, "ON A 1581", 12);
  D64Builder d64;
  d64.DiskName("SMALL DISK");
  const std::string zip = test::WriteArchive(dir.File("mixed.zip"), test::ArchiveKind::Zip,
                                             {{"a.d81", d81.Bytes()}, {"b.d64", d64.Bytes()}});
  // b.d64 is queued first, though a.d81 was written to the archive before it, so the D81 is met
  // while the export waits for b.d64.
  const ExportReport r = ExportTxt({zip + "/b.d64", zip + "/a.d81"}, dir.File("out.txt"), WithAppReaders());
  ASSERT_TRUE(r.Complete()) << r.Error;
  EXPECT_EQ(app.Archives.Passes(), 1u);
  const std::string text = test::ReadFileBytes(dir.File("out.txt"));
  EXPECT_NE(text.find("\"BIG DISK"), std::string::npos) << text;
  // The 1581 row and its 3160 blocks free footer show that the held disk was listed with its own
  // format.
  EXPECT_NE(text.find("\r\n12  \"ON A 1581\"       PRG \r\n3160 BLOCKS FREE."), std::string::npos) << text;
}

TEST_F(TextExportTest, LowerCaseSetLeavesOutBlankNamesAndQuotes) {
  // Set before InView() is read, so the export picks up the lower-case charset.
  app.View.UseLowerCaseSet();
  const std::string disk = Disk(Demo(), "demo.d64");
  const std::string out = dir.File("out.txt");
  ASSERT_TRUE(ExportTxt({disk}, out, {}, InView()).Complete());
  const std::string text = test::ReadFileBytes(out);
  // The quotation marks become spaces, so the columns keep their places: there are four spaces
  // after 0 here, against three before the quote in the upper-case set.
  EXPECT_NE(text.find("\r\n0    demo             xy 2a\r\n"), std::string::npos) << text;
  // HELLO's row runs straight into the SEQ row, so the type-0 entry with the empty name is not
  // written in this set.
  EXPECT_NE(text.find("\r\n12  hello             prg \r\n300 \xA3"
                      "5 a;b            seq \r\n664 blocks free."),
            std::string::npos)
      << text;
}

TEST_F(TextExportTest, DiskWithoutEntryRowsGivesHeaderFooterAndRules) {
  D64Builder image;
  // An error byte marks the first directory sector (18/1) unreadable: the listing ends before it.
  image.Entry(1, 0, 0x82, "UNREAD", 1).Size(175531).At(174848 + 357 + 1) = 0x05;
  const std::string disk = Disk(image, "empty.d64");
  const std::string out = dir.File("out.txt");
  ExportTxt({disk}, out);  // written, with the read error reported
  const std::string text = test::ReadFileBytes(out);
  // The header's rule is followed directly by the footer, with no row between them, yet the rules
  // and the blank line still frame the disk.
  EXPECT_NE(text.find("\r\n__________________________\r\n664 BLOCKS FREE.  \r\n__________________________\r\n\r\n"),
            std::string::npos)
      << text;
}

// Each instance is named after its separator, because a tab character would not read well in test
// names or failure output.
struct SeparatorCase {
  char separator;
  const char* name;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class CsvExportTest : public TextExportTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(CsvExportTest, WritesRowsWithTheSeparator) {
  // With a comma, the quoted SEQ name holds no separator and is written as it is. With a semicolon
  // it is wrapped in quotes and its own two quotes are doubled.
  const char s = GetParam().separator;
  const std::string S(1, s);
  const std::string disk = Disk(Demo(), "demo.d64");
  const std::string out = dir.File("out.csv");
  ASSERT_TRUE(ExportCsv({disk}, out, s).Complete());
  // A name holding the separator is quoted so the columns stay in place.
  const std::string name = s == ';' ? "\"\"\"\xA3"
                                      "5 A;B\"\"\""
                                    : "\"\xA3"
                                      "5 A;B\"";
  // After the column line, a row holds only the disk path in the middle cell. Next come the header
  // split into cells, one row per entry with the type last, and the blocks free row with an empty
  // middle cell. A row of bare separators closes the disk, and the trailer ends in two commas
  // whatever the separator.
  const std::string expected = "SizeID" + S + "NameID" + S + "ID\r\n" + S + disk + S + "\r\n" + "0" + S +
                               "\"DEMO            \"" + S + "XY 2A\r\n" + "12" + S + "\"HELLO\"" + S + "PRG\r\n" + "0" +
                               S + "\"\"" + S + "---\r\n" + "300" + S + name + S + "SEQ\r\n" + "664" + S + S +
                               "BLOCKS FREE.\r\n" + S + S + S + "\r\n" +
                               "[ Created by VLMRN v1.4 - 19 Jul 2018 - Brindlecomb ],,\r\n";
  EXPECT_EQ(test::ReadFileBytes(out), expected);
}

// The lambda gives names such as Separators/CsvExportTest.WritesRowsWithTheSeparator/tab.
INSTANTIATE_TEST_SUITE_P(Separators, CsvExportTest,
                         ::testing::Values(SeparatorCase{';', "semicolon"}, SeparatorCase{',', "comma"},
                                           SeparatorCase{'\t', "tab"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextExportTest, CsvLowerCaseHeaderRowKeepsItsParts) {
  app.View.UseLowerCaseSet();
  const std::string disk = Disk(Demo(), "demo.d64");
  const std::string out = dir.File("out.csv");
  ASSERT_TRUE(ExportCsv({disk}, out, ';', {}, InView()).Complete());
  const std::string text = test::ReadFileBytes(out);
  // Name and ID stay in separate lower-cased cells. The type-0 row is absent, and the SEQ name is
  // still quoted because it holds the separator.
  EXPECT_NE(text.find("\r\n0;demo;xy 2a\r\n12;hello;prg\r\n300;\"\xA3"
                      "5 a;b\";seq\r\n664;;blocks free.\r\n;;;\r\n"),
            std::string::npos)
      << text;
}

// text is handed to CsvField with separator, and written is the exact field expected back.
struct CsvFieldCase {
  const char* name;
  const char* text;
  char separator;
  const char* written;
};

void PrintTo(const CsvFieldCase& c, std::ostream* os) { *os << c.name; }

class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(CsvFieldTest, QuotesWhatAReaderWouldOtherwiseMisread) {
  EXPECT_EQ(CsvField(GetParam().text, GetParam().separator), GetParam().written);
}

// A field passes unchanged when it holds no quote, separator or line break, or when it is one
// clean pair of quotes around such text. Anything else is wrapped in quotes with each inner quote
// doubled. For example "A,B" with a comma becomes """A,B""", and "NAME",8 is wrapped because text
// follows the pair.
INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(CsvFieldCase{"Plain", "HELLO", ';', "HELLO"},
                                           CsvFieldCase{"CleanPairStays", "\"HELLO\"", ';', "\"HELLO\""},
                                           CsvFieldCase{"EmptyPairStays", "\"\"", ';', "\"\""},
                                           CsvFieldCase{"QuoteInside", "AB\"C", ';', "\"AB\"\"C\""},
                                           CsvFieldCase{"QuoteInsidePair", "\"A\"B\"", ';', "\"\"\"A\"\"B\"\"\""},
                                           CsvFieldCase{"LoneQuote", "\"", ';', "\"\"\"\""},
                                           CsvFieldCase{"OpeningQuoteOnly", "\"HELLO", ';', "\"\"\"HELLO\""},
                                           CsvFieldCase{"ClosingQuoteOnly", "HELLO\"", ';', "\"HELLO\"\"\""},
                                           CsvFieldCase{"TextAfterPair", "\"NAME\",8", ';', "\"\"\"NAME\"\",8\""},
                                           CsvFieldCase{"Separator", "A;B", ';', "\"A;B\""},
                                           CsvFieldCase{"OtherSeparator", "A;B", ',', "A;B"},
                                           CsvFieldCase{"SeparatorInsidePair", "\"A,B\"", ',', "\"\"\"A,B\"\"\""},
                                           CsvFieldCase{"Tab", "A\tB", '\t', "\"A\tB\""},
                                           CsvFieldCase{"LineBreak", "A\r\nB", ';', "\"A\r\nB\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextExportTest, CsvNameHoldingAQuotationMarkStaysInOneRow) {
  D64Builder image;
  image.DiskName("Q").Entry(1, 0, 0x82, "SAY \"HI", 2).Entry(1, 1, 0x82, "NEXT", 1);
  const std::string disk = Disk(image, "quote.d64");
  const std::string out = dir.File("out.csv");
  ASSERT_TRUE(ExportCsv({disk}, out, ',').Complete());
  const std::string text = test::ReadFileBytes(out);
  // The name SAY "HI is listed as "SAY "HI", which is not a clean pair, so it is written as """SAY
  // ""HI""". NEXT then keeps its own row.
  EXPECT_NE(text.find("\r\n2,\"\"\"SAY \"\"HI\"\"\",PRG\r\n1,\"NEXT\",PRG\r\n"), std::string::npos) << text;
}

TEST_F(TextExportTest, CsvHeaderRowTakesNameAndIdFromTheDiskNotFromTheLineText) {
  // In the lower-case set a quotation mark (0x22) in the ID shows as nothing,
  // so the header line's text is shorter than its cells: the name stays whole.
  app.View.UseLowerCaseSet();
  D64Builder image = Demo();
  image.DiskName("ABCDEFGHIJKLMNOP")
      .DiskId("\x22\x22"
              "\xA0"
              "2A");
  const std::string disk = Disk(image, "quotes.d64");
  const std::string out = dir.File("quotes.csv");
  ASSERT_TRUE(ExportCsv({disk}, out, ';', {}, InView()).Complete());
  const std::string text = test::ReadFileBytes(out);
  // All sixteen letters of the name land in the name cell and only 2a in the ID cell, so the cells
  // come from the disk and not from the header line's text.
  EXPECT_NE(text.find("\r\n0;abcdefghijklmnop;2a\r\n"), std::string::npos) << text;
}

TEST_F(TextExportTest, DeclinedDiskIsSkippedAndReportedNotWrittenWithThePreviousListing) {
  const std::string good = Disk(Demo(), "good.d64");
  D64Builder small;
  // One byte under the 100000-byte minimum named in the skip reason.
  small.Size(99999);
  const std::string tiny = Disk(small, "tiny.d64");
  const std::string out = dir.File("out.txt");
  test::TakenDisks taken;
  // The third path names no file at all.
  const ExportReport r = ExportTxt({good, tiny, dir.File("gone.d64")}, out, taken.Progress());
  EXPECT_TRUE(r.Error.empty());
  EXPECT_EQ(r.QueuedDisks, 3);
  // PathsIn keeps the given paths that were written, in the order given.
  EXPECT_EQ(r.WrittenDisks.PathsIn({good, tiny, dir.File("gone.d64")}), std::vector<std::string>{good});
  ASSERT_EQ(r.SkippedDisks.size(), 2u);
  EXPECT_EQ(r.SkippedDisks[0].DiskPath, tiny);
  EXPECT_EQ(r.SkippedDisks[0].Reason, "smaller than 100000 bytes");
  EXPECT_EQ(r.SkippedDisks[1].Reason, "not found");
  const std::string text = test::ReadFileBytes(out);
  // The declined disk's path never appears in the text, not even as a heading over the previous
  // disk's listing.
  EXPECT_EQ(text.find(tiny), std::string::npos);
  // The listener heard only of the good disk, so a window never pairs the tiny disk's path with a
  // listing.
  EXPECT_EQ(taken.Paths, std::vector<std::string>{good});  // a window holds the good disk's listing still
}

TEST_F(TextExportTest, OutputThatCannotBeCreatedIsAnError) {
  const std::string disk = Disk(Demo(), "demo.d64");
  // The folder does not exist, so the output cannot be opened.
  const ExportReport r = ExportCsv({disk}, dir.File("no/such/folder/out.csv"), ';');
  EXPECT_FALSE(r.Error.empty());
  EXPECT_FALSE(r.Complete());
  // On Linux every write to /dev/full fails with no space left, so only the error check can catch
  // it.
  const ExportReport full = ExportTxt({disk}, "/dev/full");
  EXPECT_FALSE(full.Error.empty()) << "a write that fails must not pass as success";
}

TEST_F(TextExportTest, AFailedExportKeepsTheEarlierFileWhole) {
  const std::string out = dir.File("kept.txt");
  { std::ofstream(out, std::ios::binary) << "the earlier export"; }
  std::vector<std::string> disks;
  // Fifty listings run well past the 4096-byte limit set below.
  for (int i = 0; i < 50; ++i) disks.push_back(Disk(Demo(), "d" + std::to_string(i) + ".d64"));
  ExportReport r;
  // With the file size capped, a write fails with EFBIG partway through, and the report's error
  // carries that errno's text.
  test::WithFileSizeLimit(4096, [&] { r = ExportTxt(disks, out); });
  EXPECT_FALSE(r.Error.empty());
  EXPECT_NE(r.Error.find(std::strerror(EFBIG)), std::string::npos) << r.Error;
  // Writing fewer than 49 disks shows that the export stopped at the failing write instead of
  // going on.
  EXPECT_LT(r.WrittenDisks.size(), disks.size() - 1) << "a failed write ends the export";
  EXPECT_EQ(test::ReadFileBytes(out), "the earlier export");
  // No file with .vlmrn- in its name remains after the failure.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".vlmrn-"), std::string::npos) << e.path();
}

// Each disk is compared with the output as it is read (no disk is looked up
// a second time): the export stops there with nothing written.
TEST_F(TextExportTest, AnOutputThatIsOneOfTheDisksIsRefusedAndLeftWhole) {
  const std::string disk = Disk(Demo(), "v.d64");
  const std::string other = Disk(Demo(), "w.d64");
  // Together with the plain path and the ./ path, these give four names for one file, and each
  // must be seen to be the disk.
  std::filesystem::create_symlink(disk, dir.File("link.txt"));
  std::filesystem::create_hard_link(disk, dir.File("hard.txt"));
  const std::string before = test::ReadFileBytes(disk);
  for (const std::string& out : {disk, dir.File("link.txt"), dir.File("./v.d64"), dir.File("hard.txt")}) {
    // In the text queue the disk sits between two others, so it must be spotted when it is read,
    // not only before the export starts. The first disk may already be counted, which is why up to
    // one disk is allowed.
    for (const ExportReport& r : {ExportTxt({other, disk, other}, out), ExportCsv({other, disk}, out, ';')}) {
      EXPECT_EQ(r.Error, "cannot write " + out + ": it is one of the disks to export");
      EXPECT_TRUE(r.WrittenFiles.empty());
      EXPECT_LE(r.WrittenDisks.size(), 1u) << "nothing after the disk that is the output";
    }
  }
  // The disk's bytes are unchanged, and the link is still a link rather than a file written over
  // it.
  EXPECT_EQ(test::ReadFileBytes(disk), before);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".vlmrn-"), std::string::npos) << e.path();
}

TEST_F(TextExportTest, AnExportThatLoadedNoDiskWritesNothing) {
  const std::string out = dir.File("kept.csv");
  { std::ofstream(out, std::ios::binary) << "the earlier export"; }
  // Neither path exists, so no disk loads and the earlier file is kept.
  const ExportReport r = ExportCsv({dir.File("typo.d64"), dir.File("gone.d64")}, out, ';');
  EXPECT_EQ(r.Error, "no disk could be loaded, so nothing was written");
  EXPECT_EQ(r.SkippedDisks.size(), 2u);
  EXPECT_TRUE(r.WrittenFiles.empty());
  EXPECT_EQ(test::ReadFileBytes(out), "the earlier export");
  // An empty queue gives a message of its own and also leaves the file alone.
  EXPECT_EQ(ExportTxt({}, out).Error, "no disk to export, so nothing was written");
  EXPECT_EQ(test::ReadFileBytes(out), "the earlier export");

  std::FILE* stream = std::tmpfile();
  TextExportOptions toStream;
  toStream.Stream = stream;
  EXPECT_FALSE(ExportCsv({dir.File("typo.d64")}, "standard output", ';', {}, toStream).Error.empty());
  // A stream position of 0 shows nothing at all reached the stream.
  EXPECT_EQ(std::ftell(stream), 0L) << "not even the column line";
  std::fclose(stream);
}

TEST_F(TextExportTest, AStreamGetsTheBytesTheFileGets) {
  const std::string disk = Disk(Demo(), "demo.d64");
  // The same disk twice, written first to a file for comparison.
  ASSERT_TRUE(ExportCsv({disk, disk}, dir.File("file.csv"), ',').Complete());
  std::FILE* stream = std::tmpfile();
  TextExportOptions toStream;
  toStream.Stream = stream;
  const ExportReport r = ExportCsv({disk, disk}, "standard output", ',', {}, toStream);
  ASSERT_TRUE(r.Complete()) << r.Error;
  EXPECT_EQ(r.WrittenFiles, std::vector<std::string>{"standard output"});
  // The stream position after the export is the byte count written, which is read back from the
  // start.
  std::string streamed(static_cast<std::size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  ASSERT_EQ(std::fread(streamed.data(), 1, streamed.size(), stream), streamed.size());
  std::fclose(stream);
  EXPECT_EQ(streamed, test::ReadFileBytes(dir.File("file.csv")));
}

TEST_F(TextExportTest, Utf8KeepsNamesWindows1252CannotHold) {
  const std::string disk = Disk(Demo(), "\xE6\x97\xA5\xE6\x9C\xAC.d64");  // 日本.d64
  ASSERT_TRUE(ExportTxt({disk}, dir.File("ansi.txt")).Complete());
  TextExportOptions utf8;
  utf8.Encoding = TextFileEncoding::Utf8;
  ASSERT_TRUE(ExportTxt({disk}, dir.File("utf8.txt"), {}, utf8).Complete());
  ASSERT_TRUE(ExportCsv({disk}, dir.File("utf8.csv"), ';', {}, utf8).Complete());
  // rfind(x, 0) == 0 checks that the text starts with x. Windows-1252 has no place for the two
  // characters, so each becomes ?.
  EXPECT_EQ(test::ReadFileBytes(dir.File("ansi.txt")).rfind(dir.File("??.d64") + ":\r\n", 0), 0u);
  // UTF-8 keeps the path exactly as given.
  EXPECT_EQ(test::ReadFileBytes(dir.File("utf8.txt")).rfind(disk + ":\r\n", 0), 0u);
  EXPECT_NE(test::ReadFileBytes(dir.File("utf8.csv")).find("\r\n;" + disk + ";\r\n"), std::string::npos);
  // The C64 pound sign is written as UTF-8 too.
  EXPECT_NE(test::ReadFileBytes(dir.File("utf8.txt"))
                .find("\"\xC2\xA3"
                      "5 A;B\""),
            std::string::npos);
}

TEST_F(TextExportTest, ALineBreakInAFileNameKeepsTheLinesOfTheText) {
  const std::string disk = Disk(Demo(), "two\r\nlines\n.d64");
  ASSERT_TRUE(ExportTxt({disk}, dir.File("out.txt")).Complete());
  ASSERT_TRUE(ExportCsv({disk}, dir.File("out.csv"), ';').Complete());
  // CR, LF and the lone LF each become ?, so the path stays on one line and is followed by the
  // rule.
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.txt")).rfind(dir.File("two??lines?.d64") + ":\r\n__", 0), 0u);
  // In CSV the breaks stay, inside a quoted field.
  EXPECT_NE(test::ReadFileBytes(dir.File("out.csv")).find(";\"" + disk + "\";\r\n"), std::string::npos)
      << "CSV quotes the field instead";
}

TEST_F(TextExportTest, TheExportWorksOnItsOwnCopyOfTheQueue) {
  for (const char* name : {"a.d64", "b.d64", "c.d64"}) app.Queue.Add(Disk(Demo(), name), name);
  ExportProgress progress;
  // What a window might do while it repaints between disks.
  progress.BeforeDisk = [&](std::size_t, const std::string&) { app.Queue.RemoveAll(); };
  // Taken before the export. The callback empties app.Queue at the first disk, yet all three disks
  // are written from the paths handed in.
  const std::vector<std::string> queued = app.Queue.Paths();
  const ExportReport r = ExportTxt(app.Queue.Paths(), dir.File("copy.txt"), progress);
  ASSERT_TRUE(r.Complete()) << r.Error;
  EXPECT_EQ(r.WrittenDisks.PathsIn(queued), queued);
}

}  // namespace
}  // namespace velmarine
