#include "text/file_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace velmarine::text;

namespace velmarine {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Line {
  unsigned Number;
  Bytes Text;  // without the closing zero
};

// A program as SAVE writes it: load address, lines linked in order, the end mark.
Bytes Program(std::uint16_t load, const std::vector<Line>& lines) {
  Bytes bytes{static_cast<std::uint8_t>(load & 0xFF), static_cast<std::uint8_t>(load >> 8)};
  unsigned address = load;
  for (const Line& line : lines) {
    const unsigned next = address + 4 + static_cast<unsigned>(line.Text.size()) + 1;
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(next & 0xFF), static_cast<std::uint8_t>(next >> 8),
                  static_cast<std::uint8_t>(line.Number & 0xFF), static_cast<std::uint8_t>(line.Number >> 8)});
    bytes.insert(bytes.end(), line.Text.begin(), line.Text.end());
    bytes.push_back(0);
    address = next;
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Sets the link of the line at `address` (a program loaded at $0801).
Bytes WithLink(Bytes program, unsigned address, unsigned link) {
  const std::size_t at = address - 0x0801 + 2;
  program[at] = static_cast<std::uint8_t>(link & 0xFF);
  program[at + 1] = static_cast<std::uint8_t>(link >> 8);
  return program;
}

std::string Text(const Bytes& file, BasicDialect dialect = BasicDialect::V2,
                 CharacterSet set = CharacterSet::UpperCase) {
  return FileViewText(BasicView(file, dialect), set);
}

// Every V2 keyword in token order, as the C64's LIST shows them (the power sign is the C64's up arrow).
constexpr std::array<std::string_view, 76> kV2 = {
    "END",  "FOR",     "NEXT",   "DATA",   "INPUT#", "INPUT", "DIM",   "READ",   "LET",  "GOTO", "RUN",
    "IF",   "RESTORE", "GOSUB",  "RETURN", "REM",    "STOP",  "ON",    "WAIT",   "LOAD", "SAVE", "VERIFY",
    "DEF",  "POKE",    "PRINT#", "PRINT",  "CONT",   "LIST",  "CLR",   "CMD",    "SYS",  "OPEN", "CLOSE",
    "GET",  "NEW",     "TAB(",   "TO",     "FN",     "SPC(",  "THEN",  "NOT",    "STEP", "+",    "-",
    "*",    "/",       "\u2191", "AND",    "OR",     ">",     "=",     "<",      "SGN",  "INT",  "ABS",
    "USR",  "FRE",     "POS",    "SQR",    "RND",    "LOG",   "EXP",   "COS",    "SIN",  "TAN",  "ATN",
    "PEEK", "LEN",     "STR$",   "VAL",    "ASC",    "CHR$",  "LEFT$", "RIGHT$", "MID$", "GO"};

TEST(BasicViewTest, EveryV2TokenListsAsItsKeyword) {
  std::vector<Line> lines;
  std::string expected;
  for (unsigned i = 0; i < kV2.size(); ++i) {
    lines.push_back({i, {static_cast<std::uint8_t>(0x80 + i)}});
    expected += std::to_string(i) + " " + std::string(kV2[i]) + "\n";
  }
  const FileViewLines view = BasicView(Program(0x0801, lines), BasicDialect::V2);
  EXPECT_TRUE(view.Whole);
  EXPECT_EQ(FileViewText(view, CharacterSet::UpperCase), expected);
  // The same tokens mean the same in 7.0.
  EXPECT_EQ(Text(Program(0x1C01, lines), BasicDialect::V70), expected);
}

// One listing case: the program's bytes and the text LIST gives.
struct ListingCase {
  std::string Name;
  Bytes File;
  BasicDialect Dialect;
  std::string Expected;
  bool Whole;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.Name; }

class BasicListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(BasicListingTest, ListsAsLISTDoes) {
  const ListingCase& c = GetParam();
  const FileViewLines view = BasicView(c.File, c.Dialect);
  EXPECT_EQ(FileViewText(view, CharacterSet::UpperCase), c.Expected);
  EXPECT_EQ(view.Whole, c.Whole);
  if (!c.Whole) {
    EXPECT_TRUE(view.Lines.back().Note) << "the listing ends with its note";
  }
}

const Bytes kTwoLines = Program(0x0801, {{10, Join({{0x99}, Ascii(" \"HI\"")})}, {20, {0x89, '1', '0'}}});

INSTANTIATE_TEST_SUITE_P(
    Cases, BasicListingTest,
    ::testing::Values(
        ListingCase{"Pi", Program(0x0801, {{10, {0x99, 0xFF}}}), BasicDialect::V2, "10 PRINT\u03C0\n", true},
        // In quotes a token byte is the character it is, and control bytes are named.
        ListingCase{
            "QuoteMode",
            Program(0x0801, {{10, Join({{0x99, '"', 0x93, 0x12, 0x11, 0x99, 0xC1, 0x05}, Ascii("A\";"), {0x99}})}}),
            BasicDialect::V2, "10 PRINT\"{clr}{rvs on}{down}{lgrn}\u2660{wht}A\";PRINT\n", true},
        ListingCase{"QuoteClosedAgain", Program(0x0801, {{5, {'"', 0x99, '"', 0x99}}}), BasicDialect::V2,
                    "5 \"{lgrn}\"PRINT\n", true},
        // V2's LIST spells out shifted characters after REM as keywords,
        // reading past its table's end round to the start again.
        ListingCase{"ShiftedRemTextV2", Program(0x0801, {{10, Join({{0x8F}, Ascii(" "), {0xC1, 0xC2, 0xCD, 0xFE}})}}),
                    BasicDialect::V2, "10 REM ATNPEEKFOR=\n", true},
        ListingCase{"ShiftedLStopsV2", Program(0x0801, {{10, {0x8F, 0xCC, 'A'}}, {20, {0x80}}}), BasicDialect::V2,
                    "10 REM\n?SYNTAX  ERROR: LIST STOPS AT $CC IN LINE 10\n", false},
        ListingCase{"ShiftedRemTextV70", Program(0x1C01, {{10, {0x8F, ' ', 0xC1, 0xCC, 0xFE, 0x02}}}),
                    BasicDialect::V70, "10 REM \u2660\U0001FB7C\u2598{$02}\n", true},
        ListingCase{"RemQuoteMode", Program(0x0801, {{10, {0x8F, '"', 0x93, 0xC1}}}), BasicDialect::V2,
                    "10 REM\"{clr}\u2660\n", true},
        ListingCase{"HighLineNumbers", Program(0x0801, {{63999, {0x80}}, {64000, {0x80}}, {65535, {0x80}}}),
                    BasicDialect::V2, "63999 END\n64000 END\n65535 END\n", true},
        ListingCase{"V70Tokens",
                    Program(0x1C01, {{10, {0xCC, ':', 0xD5, ':', 0xEE, ':', 0xFD}},
                                     {20, {0xCE, 0x02, ':', 0xCE, 0x0A}},
                                     {30, {0xFE, 0x02, ':', 0xFE, 0x1F, ':', 0xFE, 0x21, ':', 0xFE, 0x26}},
                                     {40, {0xFE, 0x20, '1'}}}),
                    BasicDialect::V70,
                    "10 RGR:ELSE:DIRECTORY:WHILE\n20 POT:POINTER\n30 BANK:STASH:FETCH:SLOW\n40 \u2598 1\n", true},
        ListingCase{"V70TokensAreNoV2Tokens", Program(0x0801, {{10, {0xFE, 0x02}}}), BasicDialect::V2, "10 ={$02}\n",
                    true},
        ListingCase{"LinkLoopsToItself", WithLink(kTwoLines, 0x080C, 0x080C), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nLINK LOOPS BACK TO LINE 20\n", false},
        ListingCase{"LinkLoopsToFirstLine", WithLink(kTwoLines, 0x080C, 0x0801), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nLINK LOOPS BACK TO LINE 10\n", false},
        ListingCase{"LinkBackwards", WithLink(kTwoLines, 0x080C, 0x0803), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nLINK POINTS BACK TO $0803\n", false},
        ListingCase{"LinkIntoItsOwnLine", WithLink(kTwoLines, 0x0801, 0x0807), BasicDialect::V2,
                    "10 PRINT \"HI\"\nLINK POINTS INTO LINE 10 AT $0807\n", false},
        // The link of the last line points at its own zero byte, which with the next is the end mark.
        ListingCase{"LinkOntoItsOwnZero", WithLink(kTwoLines, 0x080C, 0x0813), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\n", true},
        ListingCase{"LinkPastTheBytes", WithLink(kTwoLines, 0x080C, 0x0900), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nNO END: THE LINK $0900 IS PAST THE BYTES\n", false},
        ListingCase{"NoEndMark", Bytes(kTwoLines.begin(), kTwoLines.end() - 2), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nNO END: THE LINK $0814 IS PAST THE BYTES\n", false},
        ListingCase{"HalfAnEndMark", Bytes(kTwoLines.begin(), kTwoLines.end() - 1), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nNO END: THE PROGRAM RUNS PAST ITS BYTES\n", false},
        ListingCase{"LineWithoutItsZero", Bytes(kTwoLines.begin(), kTwoLines.end() - 3), BasicDialect::V2,
                    "10 PRINT \"HI\"\n20 GOTO10\nNO END: LINE 20 RUNS PAST THE BYTES\n", false},
        ListingCase{"NoLoadAddress", Bytes{0x01}, BasicDialect::V2, "NO LOAD ADDRESS\n", false},
        // Machine code after the end mark is no part of the listing.
        ListingCase{"CodeAfterTheEnd",
                    Join({Program(0x0801, {{10, Ascii("\x9E"
                                                      "2061")}}),
                          {0xA9, 0x00, 0x60}}),
                    BasicDialect::V2, "10 SYS2061\n", true}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.Name; });

TEST(BasicViewTest, LowerCaseSetShowsLettersAsTheC64Does) {
  // Keywords and unshifted letters are lower case in the lower-case set, shifted letters capitals.
  const Bytes file = Program(0x0801, {{10, {0x99, '"', 'A', 0xC1, '"'}}});
  EXPECT_EQ(Text(file, BasicDialect::V2, CharacterSet::LowerCase), "10 print\"aA\"\n");
}

TEST(TextViewTest, CarriageReturnsEndLinesAndControlBytesAreNamed) {
  const Bytes file = {0x93, 'H', 'I', 0x0D, 0x12, 'R', 0x92, 'N', 0x0D, 0x0D, 0xC1, 0x0A};
  const FileViewLines view = TextView(file);
  EXPECT_EQ(FileViewText(view, CharacterSet::UpperCase), "{clr}HI\n{rvs on}R{rvs off}N\n\n\u2660{$0a}\n");
  EXPECT_EQ(FileViewText(view, CharacterSet::LowerCase), "{clr}hi\n{rvs on}r{rvs off}n\n\nA{$0a}\n");
  // In the picture {rvs on} reverses what follows and shows no cell of its own.
  ASSERT_EQ(view.Lines[1].Chars.size(), 4U);
  EXPECT_TRUE(view.Lines[1].Chars[0].Hidden);
  EXPECT_TRUE(view.Lines[1].Chars[1].Reverse);
  EXPECT_FALSE(view.Lines[1].Chars[3].Reverse);
}

TEST(TextViewTest, ReverseVideoEndsAtTheLineEnd) {
  const FileViewLines view = TextView(Bytes{0x12, 'A', 0x0D, 'B'});
  EXPECT_TRUE(view.Lines[0].Chars[1].Reverse);
  EXPECT_FALSE(view.Lines[1].Chars[0].Reverse);
}

TEST(HexViewTest, OffsetSixteenBytesPetsciiAndLoadAddress) {
  Bytes file = {0x01, 0x08};
  for (int i = 0; i < 18; ++i) file.push_back(static_cast<std::uint8_t>(0x40 + i));
  file[5] = 0x93;
  const FileViewLines view = HexView(file, true);
  EXPECT_EQ(FileViewText(view, CharacterSet::UpperCase),
            "LOAD ADDRESS $0801\n"
            "0000  01 08 40 41 42 93 44 45  46 47 48 49 4A 4B 4C 4D  ..@AB.DEFGHIJKLM\n"
            "0010  4E 4F 50 51                                       NOPQ\n");
  EXPECT_EQ(view.Columns, 4 + 1 + 48 + 1 + 2 + 16);
  // A sequential file has no load address.
  EXPECT_EQ(FileViewText(HexView(Bytes{0x41}, false), CharacterSet::UpperCase),
            "0000  41                                                A\n");
}

struct AutoCase {
  std::string Name;
  Bytes File;
  ViewedFile Kind;
  FileView Expected;
};

void PrintTo(const AutoCase& c, std::ostream* out) { *out << c.Name; }

class AutoViewTest : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutoViewTest, ChoosesTheFirstView) {
  EXPECT_EQ(AutoView(GetParam().File, GetParam().Kind), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoViewTest,
    ::testing::Values(AutoCase{"BasicV2", kTwoLines, ViewedFile::Program, FileView::Basic},
                      AutoCase{"Basic70", Program(0x1C01, {{10, {0xFE, 0x25}}}), ViewedFile::Program, FileView::Basic},
                      AutoCase{"MachineCode", Bytes{0x00, 0xC0, 0xA9, 0x00, 0x60}, ViewedFile::Program, FileView::Hex},
                      AutoCase{"BrokenBasic", WithLink(kTwoLines, 0x080C, 0x0801), ViewedFile::Program, FileView::Hex},
                      AutoCase{"EmptyBasic", Program(0x0801, {}), ViewedFile::Program, FileView::Hex},
                      AutoCase{"Sequential", kTwoLines, ViewedFile::Text, FileView::Text},
                      AutoCase{"Relative", kTwoLines, ViewedFile::Other, FileView::Hex}),
    [](const ::testing::TestParamInfo<AutoCase>& info) { return info.param.Name; });

TEST(FileViewTest, EveryControlByteHasAMnemonic) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (!IsPetsciiControl(byte)) continue;
    const std::string name = ControlMnemonic(byte);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_of("{}"), std::string::npos) << name;
  }
  EXPECT_EQ(ControlMnemonic(0x93), "clr");
  EXPECT_EQ(ControlMnemonic(0x12), "rvs on");
  EXPECT_EQ(ControlMnemonic(0x11), "down");
  EXPECT_EQ(ControlMnemonic(0x01), "$01");
}

}  // namespace
}  // namespace velmarine
