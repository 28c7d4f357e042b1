#include "window/entry_file.h"

#include "app/application.h"
#include "disk/entry_search.h"
#include "disk/file_reader.h"
#include "export/file_extract.h"
#include "text/latin1_text.h"
#include "text/screen_code_text.h"

namespace velmarine::window {

using app::Application;
using disk::DescribeOutcome;
using disk::DirectoryEntry;
using disk::DiskFileReader;
using disk::FileRead;
using disk::FileType;
using disk::FileTypeOf;
using disk::LoadOutcome;
using disk::ShownName;
using exporting::HostFileName;
using io::Result;
using text::CharacterSet;
using text::ConvertListingLine;
using text::Latin1ToUtf8;
using text::LineRule;
using text::ViewedFile;

namespace {

ViewedFile KindOf(const std::optional<FileType>& type) {
  if (type == FileType::Prg) return ViewedFile::Program;
  if (type == FileType::Seq || type == FileType::Usr) return ViewedFile::Text;
  return ViewedFile::Other;
}

}  // namespace

Result<EntryFile> ReadEntryFile(Application& app, const std::string& diskPath, int slot) {
  DiskFileReader reader;
  const LoadOutcome outcome = reader.Open(diskPath, &app.Archives);
  if (outcome != LoadOutcome::Loaded) return Result<EntryFile>::Failure(std::string(DescribeOutcome(outcome)));
  if (slot < 0 || slot >= reader.Count()) return Result<EntryFile>::Failure("the disk has no such entry any more");
  const DirectoryEntry& entry = reader.Listing().Entries[static_cast<std::size_t>(slot)];
  FileRead read = reader.Read(slot);

  EntryFile file;
  file.DiskPath = diskPath;
  file.Slot = slot;
  file.Name = Latin1ToUtf8(ShownName(entry, app.View.Charset));
  file.Record = entry.Record;
  file.HostName = HostFileName(entry, app.View.Charset);
  // The type's letters without the marks of a locked or unclosed file.
  for (const char c : ConvertListingLine(entry.TypeColumn, LineRule::Body, CharacterSet::UpperCase))
    if (c >= 'A' && c <= 'Z') file.Type += c;
  if (file.Type.empty()) file.Type = "---";  // scratched
  file.Kind = KindOf(FileTypeOf(entry.TypeColumn));
  file.Blocks = entry.Record.Blocks;
  file.Bytes = std::move(read.Bytes);
  file.RecordLength = read.RecordLength;
  file.ReadError = read.Reason();
  return file;
}

}  // namespace velmarine::window
