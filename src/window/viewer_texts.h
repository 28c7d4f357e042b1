#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmarine::window::viewer_texts {

// Every text the file viewer shows.
inline constexpr std::string_view kBasicButton = "BASIC";
inline constexpr std::string_view kTextButton = "Text";
inline constexpr std::string_view kHexButton = "Hex";
inline constexpr std::string_view kSaveAsButton = "Save As\u2026";
inline constexpr std::string_view kCopyButton = "Copy";
inline constexpr std::string_view kNameLabel = "Name:";
inline constexpr std::string_view kTypeLabel = "Type:";
inline constexpr std::string_view kSizeLabel = "Size:";
inline constexpr std::string_view kLoadAddressLabel = "Load address:";
inline constexpr std::string_view kReadErrorLabel = "Read error:";
inline constexpr std::string_view kNoLoadAddress = "none";
inline constexpr std::string_view kSaveTitle = "Save File As";
inline constexpr std::string_view kSaveFailedTitle = "File not saved";
inline constexpr std::string_view kSavedPartTitle = "File saved in part";

// "\"NAME\" - File Viewer"
std::string TitleOf(const std::string& name);
// "Only the 300 bytes read were saved: 17/3: a link leads back to a block already read."
std::string SavedPartText(std::size_t bytes, const std::string& readError);
// "1234 bytes, 5 blocks"
std::string SizeText(std::size_t bytes, int blocks);
// The requester's patterns from the two extensions (".prg", ".p00"): the
// file's own bytes first ("PRG file (*.prg)"), then the PC64 container, when
// the type has one (the extensions differ).
std::string SavePatterns(std::string_view rawExtension, std::string_view pc64Extension);

}  // namespace velmarine::window::viewer_texts
