#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmarine::text::text_encoding {

// Text conversions of the PDF writer and of the text files the exports write
// and read. The program keeps text as UTF-8. The PDF file's single-byte text
// is Windows-1252 (what WinAnsiEncoding reads) and its Unicode strings are
// UTF-16; the TXT and CSV files and the imported path lists use Windows-1252,
// the Windows "ANSI" code page.

// What a malformed sequence decodes to.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at text[pos], advancing pos; a malformed
// sequence gives U+FFFD and skips one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past Unicode).
void AppendCodePoint(std::string& out, char32_t codePoint);

// Windows-1252 byte of a code point, or '?' when the code page lacks it.
std::uint8_t ToWindows1252(char32_t codePoint);

// Converts UTF-8 text to Windows-1252, one byte per character ('?' for the unmappable).
std::string Utf8ToWindows1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined become
// the C1 controls of the same number, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view cp1252);

// True when the text is well-formed UTF-8 (no overlong forms or surrogates).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-16 code units of UTF-8 text (surrogate pairs beyond U+FFFF).
void AppendUtf16(std::string_view utf8, std::u16string& out);
std::u16string Utf8ToUtf16(std::string_view utf8);

// The text without leading and trailing blanks: spaces, tabs and line ends,
// or the characters given (" " for listing text, whose fields are padded with spaces).
inline constexpr std::string_view kBlanks = " \t\r\n";
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = kBlanks);
// The same at the end only.
std::string_view TrimTrailingBlanks(std::string_view text, std::string_view blanks = kBlanks);

// Upper-cases the ASCII letters only, whatever the locale.
std::string ToUpperAscii(std::string_view text);

// True when every byte is below 0x80: such text is the same in UTF-8 and Windows-1252.
bool IsAscii(std::string_view text);

}  // namespace velmarine::text::text_encoding
