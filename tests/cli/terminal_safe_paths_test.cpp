// File names that cannot talk to the terminal: a path's control bytes are
// shown as "\x" escapes in every listing and message, and JSON carries the
// exact bytes of a path that is not UTF-8.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/archive_builder.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// A name part as it is on disk and as the terminal is to show it.
struct NameCase {
  std::string name;
  std::string bytes;
  std::string shown;
  bool utf8 = true;  // the bytes are valid UTF-8
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const NameCase kNames[] = {
    {"Osc52SetsTheClipboard", "osc\x1b]52;c;SGVsbG8=\x07", "osc\\x1b]52;c;SGVsbG8=\\x07"},
    {"Osc0SetsTheWindowTitle", "t\x1b]0;owned\x1b\\", "t\\x1b]0;owned\\x1b\\"},
    {"Csi2JClearsTheScreen", "cls\x1b[2J\x1b[H", "cls\\x1b[2J\\x1b[H"},
    {"DcsString", "dcs\x1bPq#0\x1b\\", "dcs\\x1bPq#0\\x1b\\"},
    {"Bel", "bell\x07", "bell\\x07"},
    {"BackspaceAndDel", "abc\x08\x08\x08xyz\x7f", "abc\\x08\\x08\\x08xyz\\x7f"},
    {"C1CsiAsARawByte",
     "c1\x9b"
     "2J",
     "c1\\x9b2J", false},
    {"C1DcsAsARawByte", "c1\x90q", "c1\\x90q", false},
    {"C1CsiInUtf8",
     "c1\xc2\x9b"
     "2J",
     "c1\\xc2\\x9b2J"},
    {"ForgedLinesWithCrLf", "x\nforged.d64: 99  \"SECRET\"          PRG\r\nz",
     "x\\x0aforged.d64: 99  \"SECRET\"          PRG\\x0d\\x0az"},
    {"TabAndEscAlone", "a\tb\x1b", "a\\x09b\\x1b"},
    // Valid UTF-8 stays; a byte of invalid UTF-8 would show as U+FFFD or not at all.
    {"ValidUtf8Stays", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
    {"InvalidUtf8IsEscaped", "bad\xff\xfe", "bad\\xff\\xfe", false},
};

// Where a byte a path may have brought reaches the output raw: a C0 control
// other than LF, DEL, or a C1 control (0x80-0x9F outside a valid UTF-8
// character, or U+0080-U+009F in UTF-8). Nothing when the text is safe.
std::optional<std::size_t> RawControlAt(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return at;
    if (byte < 0x80) continue;
    // The length of a valid UTF-8 character here, or 0.
    std::size_t length = 0;
    if (byte >= 0xC2 && byte <= 0xDF) length = 2;
    if (byte >= 0xE0 && byte <= 0xEF) length = 3;
    if (byte >= 0xF0 && byte <= 0xF4) length = 4;
    bool valid = length > 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) valid = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
    if (!valid) {
      if (byte <= 0x9F) return at;  // a C1 byte of its own
      continue;
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return at;  // U+0080-U+009F
    at += length - 1;
  }
  return std::nullopt;
}

::testing::AssertionResult ShowsNoRawControl(const std::string& what, const std::string& text) {
  const std::optional<std::size_t> at = RawControlAt(text);
  if (!at) return ::testing::AssertionSuccess();
  std::ostringstream dump;
  for (const char c : text.substr(*at > 20 ? *at - 20 : 0, 40)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
      dump << c;
    else
      dump << "<" << std::hex << int(byte) << std::dec << ">";
  }
  return ::testing::AssertionFailure() << what << ": a raw control at byte " << *at << ": " << dump.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

test::CliResult RunTool(std::vector<std::string> args, bool unprivileged = false) {
  test::CliRun run;
  run.Args = std::move(args);
  run.AsUnprivilegedUser = unprivileged;
  return test::RunCli(run);
}

std::string Base64Decoded(const std::string& text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

class TerminalSafePathTest : public ::testing::TestWithParam<NameCase> {
 protected:
  test::TempDir dir{"cli-terminal-safe"};

  // A disk in the case's folder named prefix + the case's bytes + ".d64".
  std::string Disk(const std::string& prefix) const {
    return test::D64Builder().DiskName("DISK").Files(2).WriteTo(dir.File(prefix + GetParam().bytes + ".d64"));
  }
  std::string Shown(const std::string& prefix) const { return dir.File(prefix + GetParam().shown + ".d64"); }
};

TEST_P(TerminalSafePathTest, ListShowsThePathVisibly) {
  Disk("");
  const test::CliResult text = RunTool({"list", dir.path()});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(ShowsNoRawControl("stdout", text.out));
  EXPECT_EQ(Lines(text.out).at(0), Shown("") + ":");
  // The C64 style draws the listing with SGR sequences of its own; the path line has none.
  const test::CliResult c64 = RunTool({"list", "--style", "c64", dir.path()});
  ASSERT_EQ(c64.status, 0) << c64.err;
  const std::string pathLine = Lines(c64.out).at(0);
  EXPECT_TRUE(ShowsNoRawControl("stdout", pathLine));
  EXPECT_EQ(pathLine, Shown("") + ":");
}

TEST_P(TerminalSafePathTest, FindPrintsOneLinePerEntry) {
  Disk("");
  const test::CliResult r = RunTool({"find", "FILE*", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ShowsNoRawControl("stdout", r.out));
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  for (const std::string& line : lines) EXPECT_EQ(line.rfind(Shown("") + ": ", 0), 0u) << line;
}

TEST_P(TerminalSafePathTest, ArchiveMemberNamesAreShownVisibly) {
  const std::string zip =
      test::WriteArchive(dir.File("games.tar"), test::ArchiveKind::Ustar,
                         {{"in/" + GetParam().bytes + ".d64", test::D64Builder().DiskName("DISK").Files(1).Bytes()}});
  const std::string shown = zip + "/in/" + GetParam().shown + ".d64";
  const test::CliResult list = RunTool({"list", zip});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(ShowsNoRawControl("list", list.out));
  EXPECT_EQ(Lines(list.out).at(0), shown + ":");
  const test::CliResult find = RunTool({"find", "FILE1", zip});
  EXPECT_TRUE(ShowsNoRawControl("find", find.out));
  ASSERT_EQ(Lines(find.out).size(), 1u) << find.out;
  EXPECT_EQ(find.out.rfind(shown + ": ", 0), 0u) << find.out;
}

// Each message that names a path, on stderr, from each command.
TEST_P(TerminalSafePathTest, MessagesShowThePathVisibly) {
  const std::string small = dir.File("small" + GetParam().bytes + ".d64");
  std::ofstream(small, std::ios::binary) << "too short";
  const std::string unloadable = Shown("small") + ": smaller than 100000 bytes\n";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } runs[] = {
      {{"list", small}, unloadable},
      {{"list", "--style", "c64", small}, unloadable},
      {{"find", "*", small}, unloadable},
      {{"export", "--txt", dir.File("out.txt"), small}, "skipped " + unloadable},
      {{"list", dir.File("nothing" + GetParam().bytes + ".zip")},
       dir.File("nothing" + GetParam().shown + ".zip") + ": not found\n"},
  };
  for (const auto& run : runs) {
    const test::CliResult r = RunTool(run.args);
    EXPECT_EQ(r.status, 1) << run.args[0];
    EXPECT_TRUE(ShowsNoRawControl("stderr", r.err));
    EXPECT_TRUE(Contains(r.err, run.message)) << r.err;
  }
}

TEST_P(TerminalSafePathTest, AFolderThatCannotBeReadIsNamedVisibly) {
  const std::string folder = dir.File("locked" + GetParam().bytes);
  fs::create_directory(folder);
  test::D64Builder().WriteTo(folder + "/a.d64");
  fs::permissions(folder, fs::perms(0300));
  const test::CliResult r = RunTool({"list", dir.path()}, true);
  fs::permissions(folder, fs::perms(0700));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ShowsNoRawControl("stderr", r.err));
  EXPECT_TRUE(Contains(r.err, "not scanned " + dir.File("locked" + GetParam().shown) + "/: Permission denied\n"))
      << r.err;
}

// A list line holds no LF or CR (they end it); the rest of the name comes back in the message.
TEST_P(TerminalSafePathTest, PathListLinesNotTakenAreNamedVisibly) {
  const std::string list = dir.File("list.txt");
  std::ofstream(list, std::ios::binary) << "/nowhere/" << GetParam().bytes << ".d64\n";
  const test::CliResult r = RunTool({"list", "@" + list});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ShowsNoRawControl("stderr", r.err));
  EXPECT_TRUE(Contains(r.err, "  line 1: /nowhere/")) << r.err;
}

TEST_P(TerminalSafePathTest, UsageMessagesShowTheWordsVisibly) {
  const test::CliResult r = RunTool({"list", "--charset", "x" + GetParam().bytes, "a.d64"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(ShowsNoRawControl("stderr", r.err));
  EXPECT_TRUE(Contains(r.err, "x" + GetParam().shown)) << r.err;
}

// JSON keeps the text of the path and, where it is not UTF-8, its exact bytes.
TEST_P(TerminalSafePathTest, JsonCarriesThePathsBytesWhenTheyAreNotUtf8) {
  const std::string disk = Disk("");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "--json", disk}, {"find", "--json", "FILE1", disk}}) {
    const test::CliResult r = RunTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ShowsNoRawControl(args[0], r.out));
    const nlohmann::json object = nlohmann::json::parse(Lines(r.out).at(0));
    if (GetParam().utf8) {
      EXPECT_EQ(object["path"], disk);
      EXPECT_FALSE(object.contains("pathBytes"));
    } else {
      ASSERT_TRUE(object.contains("pathBytes")) << object.dump();
      EXPECT_EQ(Base64Decoded(object["pathBytes"]), disk);
      EXPECT_TRUE(Contains(object["path"], "\xEF\xBF\xBD")) << "U+FFFD stands for what is not UTF-8";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Names, TerminalSafePathTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

class TerminalSafeOutputTest : public ::testing::Test {
 protected:
  test::TempDir dir{"cli-terminal-safe-output"};
};

// Two paths that differ only in bytes that are not UTF-8 read alike as text; their bytes tell them apart.
TEST_F(TerminalSafeOutputTest, PathsThatReadAlikeInJsonKeepTheirOwnBytes) {
  const std::string ff = test::D64Builder().Files(1).WriteTo(dir.File("bad\xff.d64"));
  const std::string fe = test::D64Builder().Files(1).WriteTo(dir.File("bad\xfe.d64"));
  const test::CliResult r = RunTool({"find", "--json", "*", ff, fe});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const nlohmann::json first = nlohmann::json::parse(lines[0]);
  const nlohmann::json second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(first["path"], second["path"]);
  EXPECT_EQ(first["path"], dir.File("bad\xEF\xBF\xBD.d64"));
  EXPECT_EQ(Base64Decoded(first["pathBytes"]), ff);
  EXPECT_EQ(Base64Decoded(second["pathBytes"]), fe);
}

// The TXT and CSV exports on standard output are files' contents, not
// messages: they keep the path's bytes, and only the TXT's own rule (a CR or
// LF in a path written as "?") applies.
TEST_F(TerminalSafeOutputTest, ExportsToStandardOutputKeepThePathsBytes) {
  const std::string disk = test::D64Builder().Files(1).WriteTo(dir.File("osc\x1b]0;t\x07\nx.d64"));
  const test::CliResult txt = RunTool({"export", "--encoding", "utf-8", "--txt", "-", disk});
  ASSERT_EQ(txt.status, 0) << txt.err;
  EXPECT_EQ(txt.out.rfind(dir.File("osc\x1b]0;t\x07?x.d64") + ":\r\n", 0), 0u);
  EXPECT_TRUE(ShowsNoRawControl("stderr", txt.err));
}

}  // namespace
}  // namespace velmarine
