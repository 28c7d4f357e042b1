#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "disk/directory_listing.h"
#include "disk/file_reader.h"
#include "io/safe_file_writer.h"
#include "io/status.h"
#include "text/character_set.h"

namespace velmarine::exporting {

// How a file taken out of a disk is written: its bytes alone, or in a PC64
// container (P00, S00, U00, R00) that keeps its C64 name and record length.
enum class ExtractForm : std::uint8_t { Raw, Pc64 };

// The host name an entry's file is saved under, before its extension: the
// name as the text exports show it (UTF-8), with '/', '%' and control
// characters written visibly as %XX ("AC/DC" becomes "AC%2FDC"), and never
// "." or ".." (written "%2E", "%2E%2E"); an empty name is "%A0".
std::string HostFileName(const disk::DirectoryEntry& entry, text::CharacterSet characterSet);

// The extension for an entry's type: ".prg", ".seq", ".usr", ".rel", ".del"
// (".cbm" for a partition, ".bin" for a type no drive names); a PC64
// container's ".p00", ".s00", ".u00", ".r00" (a DEL stays raw: PC64 has none).
std::string_view HostExtension(std::uint8_t typeByte, ExtractForm form);

// The 26 bytes before a PC64 container's data: "C64File", 0, the 16 name
// bytes as the directory holds them (the 0xA0 padding at their end written as
// 0), 0, and the record length of a REL file (0 for any other).
inline constexpr std::size_t kPc64HeaderSize = 26;
std::array<std::uint8_t, kPc64HeaderSize> Pc64Header(const disk::EntryRecord& record, std::uint8_t recordLength);

// Saves a file read whole to target through the safe save: its bytes, after
// a PC64 header when the form asks for one.
io::Status SaveExtractedFile(const std::string& target, const disk::EntryRecord& record, const disk::FileRead& file,
                             ExtractForm form, io::SaveTarget kind);

}  // namespace velmarine::exporting
