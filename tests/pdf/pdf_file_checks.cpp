/*
 * Helpers for the PDF writer tests: a shared output folder, whole-file reads, and two kinds of
 * check on written files. The structural helpers parse the bytes directly. CrossReferenceOffset
 * finds an object's offset in the last cross-reference table, ObjectText cuts the object out at
 * that offset, and StreamOf cuts the stream out of that object. HasExactCrossReference walks the
 * whole table and trailer byte by byte. The reader checks run qpdf, pdftoppm and pdftotext through
 * RunCommand, with each path single-quoted by Quoted.
 */
#include "pdf_file_checks.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace velmarine::pdftest {

// The macro is a string literal joined to the suffix at compile time. create_directories does
// nothing when the folder already exists, so every call can repeat it.
std::string OutputDir() {
  const std::string dir = VELMARINE_TEST_OUTPUT_DIR "/pdf/";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string OutputPath(const std::string& name) { return OutputDir() + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Each quote closes the quoted run, adds an escaped quote and reopens the run, so a'b becomes
// 'a'\''b'. No other character needs escaping inside single quotes.
std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Takes the last xref section and assumes fixed 20-byte entries counted from object 0, the free
// entry. Object 5 is therefore read 100 bytes past the free entry, and the first 10 digits of its
// entry are the offset.
long CrossReferenceOffset(const std::string& pdf, int n) {
  const std::size_t xref = pdf.rfind("\nxref\n");
  if (xref == std::string::npos) return -1;
  const std::size_t entries = pdf.find("0000000000 65535 f \n", xref);
  if (entries == std::string::npos) return -1;
  const std::size_t at = entries + static_cast<std::size_t>(n) * 20;
  if (at + 20 > pdf.size()) return -1;
  return std::stol(pdf.substr(at, 10));
}

// Returns empty unless the offset really opens "n 0 obj". The 8 added to end takes in the whole
// "\nendobj\n" marker.
std::string ObjectText(const std::string& pdf, int n) {
  const long offset = CrossReferenceOffset(pdf, n);
  if (offset < 0) return {};
  const std::string opening = std::to_string(n) + " 0 obj\n";
  if (pdf.compare(static_cast<std::size_t>(offset), opening.size(), opening) != 0) return {};
  const std::size_t end = pdf.find("\nendobj\n", static_cast<std::size_t>(offset));
  if (end == std::string::npos) return {};
  return pdf.substr(static_cast<std::size_t>(offset), end + 8 - static_cast<std::size_t>(offset));
}

// 10 is the length of ">>\nstream\n". The guard keeps the length end - start - 10 from wrapping
// around when the end marker comes too early.
std::string StreamOf(const std::string& pdf, int n) {
  const std::string object = ObjectText(pdf, n);
  const std::size_t start = object.find(">>\nstream\n");
  const std::size_t end = object.rfind("\nendstream\n");
  if (start == std::string::npos || end == std::string::npos || end < start + 10) return {};
  return object.substr(start + 10, end - start - 10);
}

::testing::AssertionResult HasExactCrossReference(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref\n");
  if (startxref == std::string::npos) return ::testing::AssertionFailure() << "no startxref";
  // "startxref\n" is 10 bytes long, so the offset digits follow it directly.
  const long xrefOffset = std::stol(pdf.substr(startxref + 10));
  if (pdf.compare(static_cast<std::size_t>(xrefOffset), 5, "xref\n") != 0) {
    return ::testing::AssertionFailure() << "startxref " << xrefOffset << " does not point at xref";
  }
  if (pdf.size() < 6 || pdf.compare(pdf.size() - 6, 6, "%%EOF\n") != 0) {
    return ::testing::AssertionFailure() << "the file does not end with %%EOF and a line feed";
  }
  std::smatch match;
  const std::string section = pdf.substr(static_cast<std::size_t>(xrefOffset));
  if (!std::regex_search(section, match, std::regex("^xref\n0 ([0-9]+)\n"))) {
    return ::testing::AssertionFailure() << "no subsection header";
  }
  // Entries are checked one by one from object 1, each 20 bytes after the last, and each must
  // point at its own object's opening line.
  const int count = std::stoi(match[1]);
  std::size_t at = static_cast<std::size_t>(xrefOffset) + match.length(0);
  if (pdf.compare(at, 20, "0000000000 65535 f \n") != 0) return ::testing::AssertionFailure() << "bad free entry";
  for (int n = 1; n < count; ++n) {
    at += 20;
    const std::string entry = pdf.substr(at, 20);
    if (!std::regex_match(entry, std::regex("[0-9]{10} 00000 n \n"))) {
      return ::testing::AssertionFailure() << "entry " << n << " is not 20 bytes of the right form: " << entry;
    }
    const std::string opening = std::to_string(n) + " 0 obj\n";
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    if (pdf.compare(offset, opening.size(), opening) != 0) {
      return ::testing::AssertionFailure()
             << "entry " << n << " points at offset " << offset << " which is not '" << opening << "'";
    }
  }
  at += 20;
  if (pdf.compare(at, 8, "trailer\n") != 0) return ::testing::AssertionFailure() << "no trailer after the entries";
  // The trailer must name the last object as the catalog and the one before it as the info
  // dictionary. With /Size 9, /Root is 8 and /Info is 7. The trailer must also run to the end of
  // the file.
  const std::string expectedTrailer = "trailer\n<<\n/Size " + std::to_string(count) + "\n/Root " +
                                      std::to_string(count - 1) + " 0 R\n/Info " + std::to_string(count - 2) +
                                      " 0 R\n>>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
  if (pdf.compare(at, std::string::npos, expectedTrailer) != 0) {
    return ::testing::AssertionFailure() << "trailer differs: " << pdf.substr(at);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PassesQpdfCheck(const std::string& path) {
  // Requires both a zero exit status and qpdf's line reporting no errors.
  const CommandResult result = RunCommand("qpdf --check " + Quoted(path));
  if (result.status != 0 || result.output.find("No syntax or stream encoding errors") == std::string::npos) {
    return ::testing::AssertionFailure() << "qpdf --check " << path << " exited " << result.status << ":\n"
                                         << result.output;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RendersWithPdftoppm(const std::string& path, int resolution) {
  // Dropping .pdf lets pdftoppm write <name>-1.png beside the file, which the tests then read. Any
  // output containing Error fails the check, even when the exit status is 0.
  std::string prefix = path;
  if (prefix.size() > 4 && prefix.compare(prefix.size() - 4, 4, ".pdf") == 0) prefix.resize(prefix.size() - 4);
  const CommandResult result =
      RunCommand("pdftoppm -png -r " + std::to_string(resolution) + " " + Quoted(path) + " " + Quoted(prefix));
  // poppler reports recoverable damage on stderr while still exiting 0.
  if (result.status != 0 || result.output.find("Syntax Error") != std::string::npos ||
      result.output.find("Error") != std::string::npos) {
    return ::testing::AssertionFailure() << "pdftoppm " << path << " exited " << result.status << ":\n"
                                         << result.output;
  }
  return ::testing::AssertionSuccess();
}

std::string ExtractText(const std::string& path) {
  // The lone - sends the text to standard output, where RunCommand captures it.
  const CommandResult result = RunCommand("pdftotext -enc UTF-8 " + Quoted(path) + " -");
  return result.status == 0 ? result.output : std::string();
}

}  // namespace velmarine::pdftest
