// The encodings an INI file of the program may be saved in, and its lines
// brought into the GBK text that the program reads: GBK itself, UTF-16 LE or
// UTF-8 with a byte-order mark (an editor saved it so), and UTF-8 without a
// mark (Notepad's default for a new file), told by the sections it holds.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qom {

enum class IniEncoding { Gbk, Utf8, Utf16Le };

// The sections a file of the program holds, in GBK.
using IniSectionNames = std::span<const std::string_view>;

// Where the parts of a file are: the byte-order mark (kept, no part of a
// line), the lines, and in UTF-16 an odd last byte that is no character.
struct IniForm {
  IniEncoding encoding = IniEncoding::Gbk;
  std::string_view mark;
  std::string_view body;
  std::string_view tail;
};

// The byte-order mark of a file saved as UTF-8.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A mark says the encoding. A file without one is GBK, unless it is valid
// UTF-8, holds a byte above 127, and one of knownSections is a section of
// it when it is read as UTF-8 while none is when it is read as GBK: a GBK
// file of the program, whose sections are found as GBK, is never taken for
// UTF-8, however its bytes happen to pair up.
// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view s);

IniForm DetectIniForm(std::string_view bytes, IniSectionNames knownSections);

// The same parts for a file whose encoding is known already.
IniForm IniFormOf(std::string_view bytes, IniEncoding encoding, size_t markSize);

struct IniTextLine {
  std::string text;      // GBK, without the line break
  std::string ending;    // "\r\n", "\n", "\r" or empty on an unterminated last line
  std::string original;  // the text's bytes as the file holds them
  std::vector<size_t> lost;  // offsets in text of the "?"s that stand for characters GBK lacks
};

// The lines of a body in UTF-8 or UTF-16 LE, in GBK. Line breaks are never
// part of another character there, and each text is whole GBK characters,
// so the texts joined with their breaks split into these same lines again.
// A byte that is no UTF-8 is a character GBK lacks.
std::vector<IniTextLine> DecodeUnicodeIniLines(IniEncoding encoding, std::string_view body);

// GBK text (line breaks may be part of it) in the encoding.
std::string EncodeIniText(IniEncoding encoding, std::string_view gbk);

}  // namespace qom
