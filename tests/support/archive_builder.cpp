#include "support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <memory>

namespace velmarine::test {

std::string WriteArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchiveEntry>& entries,
                         const char* passphrase) {
  std::unique_ptr<struct archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  switch (kind) {
    case ArchiveKind::Zip: archive_write_set_format_zip(a.get()); break;
    case ArchiveKind::SevenZip: archive_write_set_format_7zip(a.get()); break;
    case ArchiveKind::Tar: archive_write_set_format_pax_restricted(a.get()); break;
    case ArchiveKind::Ustar: archive_write_set_format_ustar(a.get()); break;
    case ArchiveKind::TarGz:
      archive_write_set_format_pax_restricted(a.get());
      archive_write_add_filter_gzip(a.get());
      break;
    case ArchiveKind::Gzip:
      archive_write_set_format_raw(a.get());
      archive_write_add_filter_gzip(a.get());
      break;
  }
  if (passphrase != nullptr) {
    EXPECT_EQ(archive_write_set_options(a.get(), "zip:encryption=zipcrypt"), ARCHIVE_OK)
        << archive_error_string(a.get());
    EXPECT_EQ(archive_write_set_passphrase(a.get(), passphrase), ARCHIVE_OK);
  }
  EXPECT_EQ(archive_write_open_filename(a.get(), path.c_str()), ARCHIVE_OK) << archive_error_string(a.get());
  for (const ArchiveEntry& e : entries) {
    std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    const bool folder = !e.path.empty() && e.path.back() == '/';
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    const bool link = !e.hardLinkTo.empty();
    if (link) archive_entry_set_hardlink(entry.get(), e.hardLinkTo.c_str());
    archive_entry_set_size(entry.get(), folder || link ? 0 : static_cast<la_int64_t>(e.bytes.size()));
    EXPECT_EQ(archive_write_header(a.get(), entry.get()), ARCHIVE_OK) << archive_error_string(a.get());
    if (!folder && !link && !e.bytes.empty()) {
      EXPECT_EQ(archive_write_data(a.get(), e.bytes.data(), e.bytes.size()), static_cast<la_ssize_t>(e.bytes.size()));
    }
    if (kind == ArchiveKind::Gzip) break;
  }
  EXPECT_EQ(archive_write_close(a.get()), ARCHIVE_OK) << archive_error_string(a.get());
  return path;
}

}  // namespace velmarine::test
