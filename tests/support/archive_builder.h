#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmarine::test {

// The kinds of archive the tests build with libarchive's writer.
// Ustar is a tar whose names are kept as bytes (Tar's pax headers take UTF-8 only).
enum class ArchiveKind { Zip, SevenZip, Tar, TarGz, Gzip, Ustar };

struct ArchiveEntry {
  ArchiveEntry(std::string path, std::vector<std::uint8_t> bytes = {})  // NOLINT(google-explicit-constructor)
      : path(std::move(path)), bytes(std::move(bytes)) {}
  // A tar's hard link to the member target, with no data of its own.
  static ArchiveEntry HardLink(std::string path, std::string target) {
    ArchiveEntry link(std::move(path));
    link.hardLinkTo = std::move(target);
    return link;
  }

  std::string path;                 // inside the archive; a trailing "/" makes a folder
  std::vector<std::uint8_t> bytes;  // a file's contents
  std::string hardLinkTo;           // when set, a hard link to that member
};

// Writes an archive of the entries to path (a Gzip holds the first entry
// only) and returns path. With a passphrase a zip is encrypted (ZipCrypto).
std::string WriteArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveEntry>& entries,
                         const char* passphrase = nullptr);

}  // namespace velmarine::test
