#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/directory_listing.h"
#include "io/status.h"
#include "text/file_view.h"

namespace velmarine::app {
struct Application;
}  // namespace velmarine::app

namespace velmarine::window {

// One directory entry's file as the viewer shows it: what the directory
// says of it and the bytes read from its chain.
struct EntryFile {
  std::string DiskPath;
  int Slot = -1;             // its place in the directory, 0 for the first
  std::string Name;          // as the listing shows it, UTF-8, without padding
  disk::EntryRecord Record;  // the directory's type byte, the 16 name bytes, the block count
  std::string HostName;      // the name it is saved under, before its extension, as extract names it
  std::string Type;          // "PRG", "SEQ", "USR", "REL", "DEL"
  text::ViewedFile Kind = text::ViewedFile::Other;
  int Blocks = 0;                   // as the directory counts them
  std::vector<std::uint8_t> Bytes;  // as the drive gives them: a program's load address first
  std::uint8_t RecordLength = 0;    // a REL file's
  std::string ReadError;            // why the bytes stop early; empty when read whole

  std::optional<std::uint16_t> LoadAddress() const {
    if (Kind != text::ViewedFile::Program || Bytes.size() < 2) return std::nullopt;
    return static_cast<std::uint16_t>(Bytes[0] | (Bytes[1] << 8));
  }
};

// Reads the file of entry slot of the disk at diskPath (a disk inside an
// archive through the application's archive source). A file that stops
// early comes back with the bytes read and the reason; a failure only when
// the disk cannot be opened or has no such entry.
io::Result<EntryFile> ReadEntryFile(app::Application& app, const std::string& diskPath, int slot);

}  // namespace velmarine::window
