// Text helpers shared by every layer. All texts are GBK byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qom {

// GBK lead byte: the first byte of a double-byte character (0x81..0xFE).
constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the character at text[i]: 2 for a whole double-byte character,
// else 1 (a lead byte without its second byte counts alone).
constexpr size_t GbkCharLength(std::string_view text, size_t i) {
  return IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// A blank inside a field of the day files: space, tab or the full-width
// blank (A1A1).
bool IsFieldBlankAt(std::string_view text, size_t i);
// Steps i over the field blanks that start there.
void SkipFieldBlanks(std::string_view text, size_t& i);

// Two digits for 0..99, as "%02d" prints it (more digits for a larger value).
std::string TwoDigits(int value);

// Full-width ASCII (A3A1..A3FE) and the full-width blank (A1A1) folded to
// ASCII, stepping over other double-byte characters whole.
std::string FoldFullWidth(std::string_view text);

// Text to integer: full-width folding, then the C library's atoi rule on a
// 32-bit int (blanks skipped, optional sign, digits up to the first other
// character). Out-of-range values saturate, as the Windows C runtime's atoi
// documents.
int32_t TextToInt(std::string_view text);

std::string IntToText(int32_t value);   // "%d"
std::string RealToText(double value);   // "%.13g"
std::string BoolToText(bool value);     // "真" / "假"

// RealToText of a whole number without going through printf: below 10^13
// its decimal digits, from there on RealToText itself ("1e+13").
std::string WholeRealToText(uint64_t value);
// The whole number below 10^13 that WholeRealToText spells as text; none for
// any other text ("01", "+1", " 1", "1.0", "1e+13").
std::optional<uint64_t> WholeRealFromText(std::string_view text);

// Splits at every occurrence of the single-byte separator; a separator byte
// that is the second byte of a double-byte character does not split.
std::vector<std::string> SplitGbk(std::string_view text, char separator);

// Byte-exact substring search that never starts a match inside a
// double-byte character. Returns the offset or npos.
size_t FindGbk(std::string_view haystack, std::string_view needle);

// ASCII-only case folding (GBK bytes untouched), for comparing Windows file
// names and INI names the way Windows does for ASCII letters.
std::string AsciiLower(std::string_view text);
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

// The name at the end of a path: what follows its last backslash (a second
// byte that looks like one is none), the whole text without one.
std::string_view FileNameOf(std::string_view path);
// The folder of a path: everything before that backslash, "" without one.
std::string_view FolderOfFile(std::string_view path);
// The text's last character is a backslash (not the second byte of one).
bool EndsWithBackslash(std::string_view text);

// The folder of a wide Windows path: everything before its last backslash,
// "" for a path without one.
std::wstring FolderOf(std::wstring_view path);

}  // namespace qom
