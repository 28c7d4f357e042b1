#include "export/text_export.h"

#include "disk/directory_decoder.h"
#include "export/listing_text.h"
#include "export/text_file_writer.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"

namespace velmarine {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Utf8(std::string_view latin1) { return Latin1ToUtf8(latin1); }

// A name in the quotation marks the listing puts around it reads back as the
// bare name; any other quotation mark would open or close a quoted field.
bool HasStrayQuote(std::string_view text) {
  const auto first = text.find('"');
  if (first == std::string_view::npos) return false;
  const bool cleanPair = first == 0 && text.size() >= 2 && text.back() == '"' &&
                         text.find('"', 1) == text.size() - 1;
  return !cleanPair;
}

std::string JoinFields(std::initializer_list<std::string> fields, char separator) {
  std::string line;
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) line.push_back(separator);
    line += CsvField(f, separator);
    first = false;
  }
  return line;
}

// Writes the header, one block per disk and the trailer of a TXT or CSV export.
class TextExportSink : public ExportSink {
 public:
  TextExportSink(std::string outputFile, ExportMode mode, char separator, const TextExportOptions& options)
      : outputFile_(std::move(outputFile)), mode_(mode), separator_(separator), stream_(options.Stream),
        out_(options.Encoding) {}

  std::string OutputFile() const override { return stream_ == nullptr ? outputFile_ : std::string(); }

  bool Begin(Application&, ExportReport& report) override {
    if (stream_ != nullptr) {
      out_.OpenStream(stream_, outputFile_);
    } else if (Status opened = out_.Open(outputFile_); !opened) {
      report.Error = opened.Error;
      return false;
    }
    return true;
  }

  void Take(Application& app, const std::string& path, ExportReport& report) override {
    // The column line waits for the first disk, so that a stream gets nothing when no disk loads.
    if (!started_ && mode_ == ExportMode::Csv) out_.WriteLine(JoinFields({"SizeID", "NameID", "ID"}, separator_));
    started_ = true;
    for (const std::string& line : TextBlock(mode_, separator_, path, app.Listing, app.View.CharsetOffset))
      out_.WriteLine(line);
    if (const Status written = out_.Problem(); !written) {
      report.Error = written.Error;  // the file cannot be completed: no use reading further disks
      return;
    }
    report.WrittenDisks.push_back(path);
  }

  void Finish(Application&, ExportReport& report) override {
    if (!report.Error.empty()) return;  // the file writer, dropped, leaves the earlier file
    out_.WriteLine(mode_ == ExportMode::Csv ? CreatedByText() + ",," : CreatedByText());
    if (Status closed = out_.Close(); !closed)
      report.Error = closed.Error;
    else
      report.WrittenFiles.push_back(outputFile_);
  }

 private:
  std::string outputFile_;
  ExportMode mode_;
  char separator_;
  std::FILE* stream_;
  TextFileWriter out_;
  bool started_ = false;
};

}  // namespace

char SeparatorOfItem(int item) {
  switch (item) {
    case 1: return ',';
    case 2: return '\t';
    default: return ';';
  }
}

std::string CsvField(std::string_view text, char separator) {
  const bool needsQuotes =
      text.find_first_of(std::string{separator, '\r', '\n'}) != std::string_view::npos || HasStrayQuote(text);
  if (!needsQuotes) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::vector<std::string> CsvBlock(std::string_view path, const DirectoryListing& listing, int charsetOffset,
                                  char separator) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(listing.LastEntry + 1) + 4);
  lines.push_back(JoinFields({"", std::string(path), ""}, separator));

  // The header's drive, name (in its quotes, which only the upper-case set shows) and ID.
  const std::string name = ConvertListingLine(HeaderNameCells(listing.Header), LineRule::Header, charsetOffset);
  const std::string id = ConvertListingLine(HeaderIdCells(listing.Header), LineRule::Header, charsetOffset);
  lines.push_back(JoinFields({"0", Utf8(Trim(name)), Utf8(Trim(id))}, separator));

  for (int k = 0; k <= listing.LastEntry; ++k) {
    const EntryText e = ConvertEntry(listing.Entries[static_cast<std::size_t>(k)], charsetOffset);
    if (IsBlankNameEntry(e)) continue;
    lines.push_back(JoinFields({Utf8(Trim(e.blocks)), Utf8(Trim(e.name)), Utf8(Trim(e.type))}, separator));
  }

  const std::string f = ConvertListingLine(listing.FooterLine, LineRule::Body, charsetOffset);
  if (const auto blank = f.find(' '); blank != std::string::npos) {
    const std::string_view fv = f;
    lines.push_back(JoinFields({Utf8(Trim(fv.substr(0, blank))), "", Utf8(Trim(fv.substr(blank + 1)))}, separator));
  }
  lines.push_back(std::string(3, separator));
  return lines;
}

std::vector<std::string> TextBlock(ExportMode mode, char separator, std::string_view path,
                                   const DirectoryListing& listing, int charsetOffset) {
  return mode == ExportMode::Csv ? CsvBlock(path, listing, charsetOffset, separator)
                                 : RegularTextBlock(path, listing, charsetOffset);
}

ExportReport ExportTxt(Application& app, std::vector<std::string> diskPaths, const std::string& outputFile,
                       const ExportProgress& progress, const TextExportOptions& options) {
  TextExportSink sink(outputFile, ExportMode::RegularText, ';', options);
  return RunExport(app, diskPaths, sink, progress);
}

ExportReport ExportCsv(Application& app, std::vector<std::string> diskPaths, const std::string& outputFile,
                       char separator, const ExportProgress& progress, const TextExportOptions& options) {
  TextExportSink sink(outputFile, ExportMode::Csv, separator, options);
  return RunExport(app, diskPaths, sink, progress);
}

}  // namespace velmarine
