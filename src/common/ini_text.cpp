/*
 * Finds out which encoding an INI file's bytes are in, and carries its lines between that encoding
 * and GBK. DetectIniForm goes by a byte-order mark or, without one, by which reading shows a known
 * section, and cuts the bytes into mark, body and tail. The body of a Unicode form then goes to
 * DecodeUnicodeIniLines, which splits it in its own encoding before converting line by line, and
 * EncodeIniText turns GBK text back. The functions share no state; the parts of a form are views,
 * so the file's bytes must outlive them.
 */
#include "common/ini_text.h"

#include <utility>

#include "common/gbk_unicode.h"
#include "common/ini_blanks.h"

// No Chinese literal here and nothing from text.cpp, so the fuzz build
// compiles this file as it compiles ini.cpp.

namespace qom {
namespace {

// Lines of a file in a Unicode form: the break characters are never part of
// another character there.
template <typename Unit>
std::vector<std::pair<std::basic_string_view<Unit>, size_t>> SplitUnicodeLines(std::basic_string_view<Unit> text) {
  // For "a\r\nb" the result is {"a", 2} and {"b", 0}.
  std::vector<std::pair<std::basic_string_view<Unit>, size_t>> lines;  // text, length of its break
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    const size_t n = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(start, i - start), n});
    // Steps onto the last character of the break; the loop's own ++i then leaves it, so "\r\n"
    // ends one line and not two.
    i += n - 1;
    start = i + 1;
  }
  // Text that ends with a break gets no further empty line, and empty text has no lines at all.
  if (start < text.size()) lines.push_back({text.substr(start), 0});
  return lines;
}

// The views point to literals, so they stay valid whatever happens to the text the break came
// from.
std::string_view BreakText(size_t length, char first) {
  if (length == 2) return "\r\n";
  if (length == 0) return {};
  return first == '\r' ? "\r" : "\n";
}

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD,
// which GBK lacks, so the line keeps its bytes.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: a sequence never gives more units than it has bytes, four bytes giving
  // two.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The length follows from the lead byte. 0 marks a byte that can start nothing: a continuation
    // byte, C0 and C1 (overlong forms only), and F5 upwards.
    size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    bool valid = n > 0 && i + n <= s.size();
    for (size_t k = 1; valid && k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      valid = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if (valid && ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)))) {
      valid = false;
    }
    if (!valid) {
      out.push_back(u'\uFFFD');
      // Only one byte is passed over, so a valid character right after a broken sequence is still
      // found. A lone E4 B8 at the end gives two U+FFFD.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600 after the subtraction,
      // which splits into 0xD83D and 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += n;
  }
  return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The ++i takes the low surrogate along, so that the loop doesn't meet it again as a lone
      // one.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate has no UTF-8 form, so the replacement character stands in for it.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

// Surrogate pairs need no care here: each unit is written by itself, low byte first.
void AppendUtf16Le(std::u16string_view text, std::string& out) {
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
}

// A line's text in GBK, with "?" for each character GBK lacks and the
// offsets of those stand-ins in lost.
std::string UnitsToGbk(std::u16string_view units, std::vector<size_t>& lost) {
  std::string gbk;
  // The whole line is tried at once; only when that fails does the loop below go character by
  // character to find which ones GBK lacks.
  if (Utf16ToGbk(units, gbk)) return gbk;
  gbk.clear();
  std::string piece;
  for (size_t i = 0; i < units.size();) {
    // A surrogate pair is converted as one character, so it leaves one "?" and one offset, not
    // two.
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                      units[i + 1] <= 0xDFFF;
    const size_t n = pair ? 2 : 1;
    if (Utf16ToGbk(units.substr(i, n), piece)) {
      gbk += piece;
    } else {
      lost.push_back(gbk.size());
      gbk += '?';
    }
    i += n;
  }
  return gbk;
}



bool HasHighByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Section names match as the INI reader matches them: ASCII letters in any
// case where a character starts, every other byte as it is.
bool SameSectionName(std::string_view a, std::string_view b) { return EqualsAsciiNoCase(a, b); }

// Whether a GBK line is the header of one of the known sections; a name
// holding a character GBK lacks (at an offset of lost) is none.
bool IsKnownHeader(std::string_view text, const std::vector<size_t>& lost, IniSectionNames known) {
  const std::string_view t = TrimProfileBlanksLeft(text);
  if (t.empty() || t[0] != '[') return false;
  const IniLineMeaning m = ClassifyIniLine(text);
  if (!m.header || m.name.empty()) return false;
  // The name is a view into text, so the distance between the two pointers is its offset there, on
  // the same scale as lost.
  const size_t from = static_cast<size_t>(m.name.data() - text.data());
  for (size_t at : lost) {
    // Without this a known name containing a real "?" could match a header whose character was
    // merely replaced by one.
    if (at >= from && at < from + m.name.size()) return false;
  }
  for (std::string_view name : known) {
    if (SameSectionName(m.name, TrimProfileBlanks(name))) return true;
  }
  return false;
}

// The lines of a GBK body, a lead byte taking the next byte with it.
bool GbkHasKnownSection(std::string_view bytes, IniSectionNames known) {
  size_t start = 0;
  // The loop also runs once with i at the end, so that a last line without a break is tested too.
  for (size_t i = 0; i <= bytes.size();) {
    if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
      if (IsKnownHeader(bytes.substr(start, i - start), {}, known)) return true;
      if (i == bytes.size()) break;
      // "\r\n" counts as two breaks here; the empty line between them is no header and does no
      // harm.
      start = ++i;
      continue;
    }
    i += GbkCharLength(bytes, i);
  }
  return false;
}

bool Utf8HasKnownSection(std::string_view bytes, IniSectionNames known) {
  for (const auto& [text, breakLength] : SplitUnicodeLines<char>(bytes)) {
    const std::string_view t = TrimProfileBlanksLeft(text);
    // Only lines that open with a bracket are worth converting; the rest can't be headers.
    if (t.empty() || t[0] != '[') continue;
    std::vector<size_t> lost;
    const std::string gbk = UnitsToGbk(Utf8ToUtf16(text), lost);
    if (IsKnownHeader(gbk, lost, known)) return true;
  }
  return false;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    // The second byte alone settles the remaining bad forms: after E0 or F0 a low one means an
    // overlong form, after ED a high one a surrogate, after F4 a high one a value above U+10FFFF.
    // E0 80 80 is refused this way.
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
        (b == 0xF4 && second > 0x8F)) {
      return false;
    }
    i += n;
  }
  return true;
}

IniForm IniFormOf(std::string_view bytes, IniEncoding encoding, size_t markSize) {
  IniForm form;
  form.encoding = encoding;
  // A mark size beyond the end is cut to the file's size, which leaves the body empty.
  markSize = markSize < bytes.size() ? markSize : bytes.size();
  form.mark = bytes.substr(0, markSize);
  form.body = bytes.substr(markSize);
  // Mark, body and tail joined are the file's bytes again. A UTF-16 body of 5 bytes becomes 4
  // bytes of body and 1 of tail.
  if (encoding == IniEncoding::Utf16Le && form.body.size() % 2 != 0) {
    form.tail = form.body.substr(form.body.size() - 1);
    form.body.remove_suffix(1);
  }
  return form;
}

IniForm DetectIniForm(std::string_view bytes, IniSectionNames knownSections) {
  // substr stops at the end of a shorter file, so files of one byte or none simply don't match.
  if (bytes.substr(0, 2) == "\xFF\xFE") return IniFormOf(bytes, IniEncoding::Utf16Le, 2);
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return IniFormOf(bytes, IniEncoding::Utf8, kUtf8Mark.size());
  // The cheap tests first: a GBK file of the program is seldom valid UTF-8.
  if (!knownSections.empty() && HasHighByte(bytes) && IsUtf8(bytes) && !GbkHasKnownSection(bytes, knownSections) &&
      Utf8HasKnownSection(bytes, knownSections)) {
    return IniFormOf(bytes, IniEncoding::Utf8, 0);
  }
  return IniFormOf(bytes, IniEncoding::Gbk, 0);
}

// Anything but Utf8 is read as UTF-16 LE, so a GBK body must not be passed in.
std::vector<IniTextLine> DecodeUnicodeIniLines(IniEncoding encoding, std::string_view body) {
  std::vector<IniTextLine> lines;
  if (encoding == IniEncoding::Utf8) {
    for (const auto& [text, breakLength] : SplitUnicodeLines<char>(body)) {
      IniTextLine line;
      line.original = std::string(text);
      line.text = UnitsToGbk(Utf8ToUtf16(text), line.lost);
      // The byte just past the view is the first of the break and still inside body; it is read
      // only when there is a break.
      line.ending = std::string(BreakText(breakLength, breakLength ? text.data()[text.size()] : '\0'));
      lines.push_back(std::move(line));
    }
    return lines;
  }
  std::u16string units(body.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Going through unsigned char keeps a byte above 127 from being sign-extended and spoiling the
    // other half of the unit.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                     (static_cast<unsigned char>(body[2 * i + 1]) << 8));
  }
  const std::u16string_view all(units);
  for (const auto& [text, breakLength] : SplitUnicodeLines<char16_t>(all)) {
    IniTextLine line;
    const size_t start = static_cast<size_t>(text.data() - all.data());
    // start counts units and body is in bytes, hence the doubling: a line at unit 3 begins at byte
    // 6.
    line.original = std::string(body.substr(2 * start, 2 * text.size()));
    line.text = UnitsToGbk(text, line.lost);
    line.ending = std::string(BreakText(breakLength, breakLength ? static_cast<char>(all[start + text.size()]) : 0));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string EncodeIniText(IniEncoding encoding, std::string_view gbk) {
  // GBK passes through byte for byte. For the other encodings no byte-order mark is put in front.
  if (encoding == IniEncoding::Gbk) return std::string(gbk);
  std::u16string units;
  GbkToUtf16(gbk, units);
  std::string out;
  if (encoding == IniEncoding::Utf8) {
    AppendUtf8(units, out);
  } else {
    AppendUtf16Le(units, out);
  }
  return out;
}

}  // namespace qom
