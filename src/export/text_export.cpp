#include "export/text_export.h"

#include "disk/directory_decoder.h"
#include "export/export_kinds.h"
#include "export/listing_text.h"
#include "export/text_file_writer.h"
#include "text/program_texts.h"
#include "text/screen_code_text.h"
#include "text/text_encoding.h"

namespace velmarine::exporting {

using disk::DirectoryEntry;
using disk::DirectoryListing;
using disk::HeaderIdCells;
using disk::HeaderNameCells;
using disk::ShownEntry;
using io::Status;
using reading::DiskPreparer;
using reading::PreparedDisk;
using reading::PreparedRun;
using text::AppendListingLineText;
using text::BodyTextTable;
using text::CharacterSet;
using text::CreatedByText;
using text::kMaxListingLineText;
using text::LineRule;
using text::WriteBodyLineText;
namespace text_encoding = text::text_encoding;

namespace {

// Listing text is padded with spaces alone.
std::string_view Trim(std::string_view text) { return text_encoding::TrimBlanks(text, " "); }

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

// A field needs quotes when it holds a line break, the separator or a
// quotation mark other than one clean pair around the whole text: a name in
// the quotation marks the listing puts around it reads back as the bare name,
// any other quotation mark would open or close a quoted field. One pass over
// the field, as every field of every line is asked.
bool NeedsQuotes(std::string_view text, char separator) {
  std::size_t quotes = 0;
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == separator) return true;
    quotes += c == '"' ? 1 : 0;
  }
  const bool cleanPair = quotes == 2 && text.size() >= 2 && text.front() == '"' && text.back() == '"';
  return quotes != 0 && !cleanPair;
}

// A field of a CSV line: listing text (ISO 8859-1) or UTF-8 (a path).
struct CsvText {
  std::string_view Text;
  bool Utf8 = false;
};

// Appends one CSV line of three fields, each quoted where CsvField says so.
void AppendCsvLine(std::string& out, std::initializer_list<CsvText> fields, char separator, TextForm form) {
  bool first = true;
  for (const CsvText& field : fields) {
    if (!first) out.push_back(separator);
    first = false;
    const std::string quoted = NeedsQuotes(field.Text, separator) ? CsvField(field.Text, separator) : std::string();
    const std::string_view text = quoted.empty() ? field.Text : std::string_view(quoted);
    if (field.Utf8)
      AppendUtf8(out, text, form);
    else
      AppendLatin1(out, text, form);
  }
  AppendLineEnd(out, form);
}

// Appends one field of listing text, its blanks trimmed, quoted where CsvField says so.
void AppendCsvField(std::string& out, std::string_view latin1, char separator, TextForm form) {
  const std::string_view text = Trim(latin1);
  if (NeedsQuotes(text, separator)) {
    AppendLatin1(out, CsvField(text, separator), form);
  } else if (form == TextForm::Windows1252CrLf || text_encoding::IsAscii(text)) {
    out += text;  // listing text is ASCII and the pound sign, the same byte in Windows-1252
  } else {
    AppendLatin1(out, text, form);
  }
}

// Appends the lines of one disk in the CSV export.
void AppendCsvBlock(std::string& out, TextForm form, std::string_view path, const DirectoryListing& listing,
                    CharacterSet characterSet, char separator) {
  AppendCsvLine(out, {{}, {path, true}, {}}, separator, form);

  // The header's drive, name (in its quotes, which only the upper-case set shows) and ID.
  std::string name;
  std::string id;
  AppendListingLineText(name, HeaderNameCells(listing.Header), LineRule::Header, characterSet);
  AppendListingLineText(id, HeaderIdCells(listing.Header), LineRule::Header, characterSet);
  AppendCsvLine(out, {{"0"}, {Trim(name)}, {Trim(id)}}, separator, form);

  // Each entry's three fields written straight from its screen codes, with
  // no string per field: a CSV export writes millions of them.
  const char* table = BodyTextTable(characterSet);
  char blocks[kMaxListingLineText];
  char entryName[kMaxListingLineText];
  char type[kMaxListingLineText];
  for (const ShownEntry shown : listing.Shown()) {
    const DirectoryEntry& entry = shown.Entry;
    const std::size_t nameLength = WriteBodyLineText(entryName, entry.NameColumn, table);
    if (IsBlankName({entryName, nameLength})) continue;
    AppendCsvField(out, {blocks, WriteBodyLineText(blocks, entry.BlocksColumn, table)}, separator, form);
    out.push_back(separator);
    AppendCsvField(out, {entryName, nameLength}, separator, form);
    out.push_back(separator);
    AppendCsvField(out, {type, WriteBodyLineText(type, entry.TypeColumn, table)}, separator, form);
    AppendLineEnd(out, form);
  }

  std::string f;
  AppendListingLineText(f, listing.FooterLine, LineRule::Body, characterSet);
  if (const auto blank = f.find(' '); blank != std::string::npos) {
    const std::string_view fv = f;
    AppendCsvLine(out, {{Trim(fv.substr(0, blank))}, {}, {Trim(fv.substr(blank + 1))}}, separator, form);
  }
  out.append(3, separator);
  AppendLineEnd(out, form);
}

// Makes each disk's block of a TXT or CSV export, on a worker thread.
class TextBlockPreparer : public DiskPreparer {
 public:
  TextBlockPreparer(ExportMode mode, TextForm form, CharacterSet charset, char separator)
      : mode_(mode), form_(form), charset_(charset), separator_(separator) {}

  void Prepare(const std::string& path, const DirectoryListing& listing, PreparedRun& run, PreparedDisk&) override {
    if (mode_ == ExportMode::Csv)
      AppendCsvBlock(run.Text, form_, path, listing, charset_, separator_);
    else
      AppendRegularTextBlock(run.Text, form_, path, listing, charset_);
  }

 private:
  ExportMode mode_;
  TextForm form_;
  CharacterSet charset_;
  char separator_;
};

// Writes the header, one block per disk and the trailer of a TXT or CSV export.
class TextExportSink : public ExportSink {
 public:
  TextExportSink(std::string outputFile, ExportMode mode, char separator, const TextExportOptions& options)
      : outputFile_(std::move(outputFile)),
        mode_(mode),
        separator_(separator),
        stream_(options.Stream),
        charset_(options.Charset),
        out_(options.Encoding) {}

  std::string OutputFile() const override { return stream_ == nullptr ? outputFile_ : std::string(); }

  bool Begin(ExportReport& report) override {
    if (stream_ != nullptr) {
      out_.OpenStream(stream_, outputFile_);
    } else if (Status opened = out_.Open(outputFile_); !opened) {
      report.Error = opened.Error;
      return false;
    }
    return true;
  }

  bool NeedsPicture() const override { return false; }
  std::size_t TypicalTextSize() const override { return kTypicalBlockBytes; }

  std::unique_ptr<DiskPreparer> NewPreparer() const override {
    const TextForm form = out_.Encoding() == TextFileEncoding::Utf8 ? TextForm::Utf8CrLf : TextForm::Windows1252CrLf;
    return std::make_unique<TextBlockPreparer>(mode_, form, charset_, separator_);
  }

  void Take(std::size_t position, const std::string&, PreparedDisk&, std::string_view block,
            ExportReport& report) override {
    // The column line waits for the first disk, so that a stream gets nothing when no disk loads.
    if (!started_ && mode_ == ExportMode::Csv) out_.WriteLine(JoinFields({"SizeID", "NameID", "ID"}, separator_));
    started_ = true;
    out_.WriteText(block);
    if (const Status written = out_.Problem(); !written) {
      report.Error = written.Error;  // the file cannot be completed: no use reading further disks
      return;
    }
    report.WrittenDisks.Add(position);
  }

  void Finish(ExportReport& report) override {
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
  CharacterSet charset_;
  TextFileWriter out_;
  bool started_ = false;
  // Room a disk's block starts with, so that a run's text seldom grows by copying.
  static constexpr std::size_t kTypicalBlockBytes = 1536;
};

}  // namespace

char SeparatorOfItem(int item) {
  const auto index = static_cast<std::size_t>(item);
  return item >= 0 && index < kCsvSeparators.size() ? kCsvSeparators[index].Separator : kCsvSeparators[0].Separator;
}

std::string CsvField(std::string_view text, char separator) {
  if (!NeedsQuotes(text, separator)) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

ExportReport ExportTxt(ExportDisks disks, const std::string& outputFile, const ExportProgress& progress,
                       const TextExportOptions& options) {
  TextExportSink sink(outputFile, ExportMode::RegularText, ';', options);
  return RunExport(disks.List(), sink, progress);
}

ExportReport ExportCsv(ExportDisks disks, const std::string& outputFile, char separator, const ExportProgress& progress,
                       const TextExportOptions& options) {
  TextExportSink sink(outputFile, ExportMode::Csv, separator, options);
  return RunExport(disks.List(), sink, progress);
}

}  // namespace velmarine::exporting
