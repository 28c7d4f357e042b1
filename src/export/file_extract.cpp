/*
 * Turns disk directory entries into host files: a host-safe name from the entry's matched name, an
 * extension from its type byte, and the saved file itself. The save goes through SafeFileWriter
 * with Open, optional PC64 header, data, then Commit. The header and the extension are decided by
 * the same type byte, so a file only gets a header when its name says it is a container.
 */
#include "export/file_extract.h"

#include <algorithm>

#include "disk/entry_search.h"
#include "text/latin1_text.h"

namespace velmarine::exporting {

using disk::DirectoryEntry;
using disk::EntryRecord;
using disk::FileRead;
using disk::MatchedName;
using io::SafeFileWriter;
using io::SaveTarget;
using io::Status;
using text::CharacterSet;
using text::Latin1ToUtf8;

namespace {

// The type sits in the low three bits of the directory type byte: 0x82 gives 2.
constexpr std::uint8_t kTypeBits = 0x07;
constexpr std::uint8_t kPadding = 0xA0;

// Writes a byte as %XX with upper-case hex: '/' (0x2F) becomes "%2F".
void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string HostFileName(const DirectoryEntry& entry, CharacterSet characterSet) {
  const std::string latin1 = MatchedName(entry, characterSet);
  if (latin1.empty()) return "%A0";
  if (latin1 == ".") return "%2E";
  if (latin1 == "..") return "%2E%2E";
  std::string visible;
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    // Escaped bytes are C0 controls, DEL, C1 controls (0x80–0x9F), '/' and '%'. Escaping '%' keeps
    // each escape unambiguous.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == '/' || c == '%')
      AppendEscaped(visible, c);
    else
      visible += ch;
  }
  // Escapes are ASCII, the rest Latin-1: as UTF-8 they read the same.
  return Latin1ToUtf8(visible);
}

std::string_view HostExtension(std::uint8_t typeByte, ExtractForm form) {
  struct Names {
    std::string_view Raw;
    std::string_view Pc64;
  };
  static constexpr Names kByType[] = {
      {".del", ".del"}, {".seq", ".s00"}, {".prg", ".p00"}, {".usr", ".u00"},
      {".rel", ".r00"}, {".cbm", ".cbm"}, {".bin", ".bin"}, {".bin", ".bin"},
  };
  // Eight entries cover all three bits, so any byte indexes safely: 0x84 gives ".rel" or ".r00".
  const Names& names = kByType[typeByte & kTypeBits];
  return form == ExtractForm::Pc64 ? names.Pc64 : names.Raw;
}

std::array<std::uint8_t, kPc64HeaderSize> Pc64Header(const EntryRecord& record, std::uint8_t recordLength) {
  // The rest starts zeroed, so stripped padding and byte 24 stay 0.
  std::array<std::uint8_t, kPc64HeaderSize> header{'C', '6', '4', 'F', 'i', 'l', 'e', 0};
  std::size_t end = record.NameBytes.size();
  while (end > 0 && record.NameBytes[end - 1] == kPadding) --end;
  std::copy_n(record.NameBytes.begin(), end, header.begin() + 8);
  // Type 4 is REL, the only one whose record length is kept.
  header[25] = (record.TypeByte & kTypeBits) == 4 ? recordLength : 0;
  return header;
}

Status SaveExtractedFile(const std::string& target, const EntryRecord& record, const FileRead& file, ExtractForm form,
                         SaveTarget kind) {
  SafeFileWriter out;
  if (Status opened = out.Open(target, kind); !opened) return opened;
  // The header is written only where the PC64 extension differs (SEQ, PRG, USR, REL). DEL, CBM and
  // ".bin" files stay raw, matching their names.
  if (form == ExtractForm::Pc64 &&
      HostExtension(record.TypeByte, form) != HostExtension(record.TypeByte, ExtractForm::Raw))
    out.Write(Pc64Header(record, file.RecordLength));
  out.Write(file.Bytes);
  return out.Commit();
}

}  // namespace velmarine::exporting
