// Finds an installed TrueType font through fontconfig and reads it whole.

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/truetype_font.h"

namespace velmarine::pdf {

namespace {

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

std::string PatternString(const FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Only a single-font TrueType file can be embedded as a TrueType program:
// no CFF outlines, no collections, no bitmap or Type 1 fonts.
bool IsTrueTypeCandidate(const FcPattern* pattern) {
  int index = 0;
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch && index != 0) return false;
  return PatternString(pattern, FC_FONTFORMAT) == "TrueType";
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const std::streamoff size = file.tellg();
  if (size < 12) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

bool HasTrueTypeSignature(const std::vector<std::uint8_t>& bytes) {
  const std::uint32_t version = static_cast<std::uint32_t>(bytes[0]) << 24 |
                                static_cast<std::uint32_t>(bytes[1]) << 16 | static_cast<std::uint32_t>(bytes[2]) << 8 |
                                bytes[3];
  return version == 0x00010000 || version == 0x74727565;  // 1.0 or 'true'
}

}  // namespace

std::optional<TrueTypeFont> LoadSystemTrueTypeFont(const std::string& family, bool bold, bool italic) {
  // A private configuration, released afterwards: the library's shared
  // default one is never freed, and loading fonts is rare enough that the
  // few milliseconds of setting one up do not matter.
  ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;

  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  // The best match may be a CFF or Type 1 face; walk the ranked list to the
  // first TrueType file, which may belong to a substitute family.
  FcResult result = FcResultNoMatch;
  FontSetPtr ranked(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!ranked) return std::nullopt;

  for (int i = 0; i < ranked->nfont; ++i) {
    const FcPattern* candidate = ranked->fonts[i];
    if (!IsTrueTypeCandidate(candidate)) continue;
    const std::string path = PatternString(candidate, FC_FILE);
    if (path.empty()) continue;
    auto bytes = ReadWholeFile(path);
    if (!bytes || !HasTrueTypeSignature(*bytes)) continue;

    TrueTypeFont font;
    font.FaceName = PatternString(candidate, FC_FAMILY);  // kept if the name table has none
    font.Program = std::move(*bytes);
    ParseTrueTypeTables(font);
    return font;
  }
  return std::nullopt;
}

}  // namespace velmarine::pdf
