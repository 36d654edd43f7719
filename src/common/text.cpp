/*
 * Helpers for GBK byte strings: converting numbers, splitting, searching, comparing and taking
 * paths apart. The second byte of a GBK character can have the value of an ASCII letter or a
 * backslash, so code that looks for such bytes walks from the start and takes a lead byte together
 * with the one after it. That holds only if the text given begins at a character. The functions
 * keep no state between calls.
 */
#include "common/text.h"

#include <cstdio>

namespace qom {

std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte that ends the text has no partner and is copied as a single byte.
    if (IsGbkLeadByte(c) && i + 1 < text.size()) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        // The full-width forms lie 0x80 above their ASCII ones: A3 B1 becomes 0x31, the digit 1.
        out.push_back(static_cast<char>(t & 0x7F));
      } else if (c == 0xA1 && t == 0xA1) {
        out.push_back(' ');
      } else {
        out.push_back(text[i]);
        out.push_back(text[i + 1]);
      }
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int32_t TextToInt(std::string_view text) {
  // Folding first lets full-width digits, signs and blanks count like ASCII ones.
  const std::string folded = FoldFullWidth(text);
  size_t i = 0;
  // isspace in the "C" locale: blank, \t \n \v \f \r.
  while (i < folded.size() && (folded[i] == ' ' || (folded[i] >= '\t' && folded[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) {
    negative = folded[i] == '-';
    ++i;
  }
  // Out-of-range values saturate at INT32_MIN / INT32_MAX, as the Windows C
  // runtime's atoi documents.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  // Stops at the first character that is no digit, so "12x" gives 12 and text without digits gives
  // 0.
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    value = value * 10 + (folded[i] - '0');
    // Cutting back at each digit keeps the 64-bit value from overflowing, however many digits
    // follow.
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string RealToText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  return buffer;
}

namespace {

// "%.13g" prints a whole number of up to 13 digits as those digits.
constexpr uint64_t kWholeDigitsLimit = 10000000000000ULL;  // 10^13
constexpr size_t kMostWholeDigits = 13;

}  // namespace

std::string WholeRealToText(uint64_t value) {
  // From 10^13 on "%.13g" changes to an exponent ("1e+13"), so those values are left to it.
  if (value >= kWholeDigitsLimit) return RealToText(static_cast<double>(value));
  char digits[kMostWholeDigits];
  size_t at = sizeof digits;
  // The digits fill the buffer from its end, and the body runs at least once so that 0 gives "0".
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string(digits + at, sizeof digits - at);
}

std::optional<uint64_t> WholeRealFromText(std::string_view text) {
  // Takes only the plain spelling WholeRealToText gives below 10^13: "0" passes, "007" and empty
  // text don't. Thirteen digits can't overflow the 64 bits.
  if (text.empty() || text.size() > kMostWholeDigits || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::vector<std::string> SplitGbk(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(c) && i + 1 < text.size()) {
      current.push_back(text[i]);
      // The second byte is copied unseen, so one equal to the separator doesn't split the
      // character.
      current.push_back(text[++i]);
    } else if (text[i] == separator) {
      parts.push_back(std::move(current));
      // A moved-from string has no promised content, so it is emptied before reuse.
      current.clear();
    } else {
      current.push_back(text[i]);
    }
  }
  // There is one part more than separators: "a,,b" split at the comma gives three, empty text one
  // empty part.
  parts.push_back(std::move(current));
  return parts;
}

size_t FindGbk(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return 0;
  for (size_t i = 0; i + needle.size() <= haystack.size();) {
    if (haystack.compare(i, needle.size(), needle) == 0) return i;
    // Moving by whole characters prevents a match that starts at the second byte of one.
    i += GbkCharLength(haystack, i);
  }
  return std::string_view::npos;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (IsGbkLeadByte(c) && i + 1 < out.size()) {
      ++i;  // the trail byte may be an ASCII letter; it is not one
    } else {
      out[i] = AsciiLowerChar(out[i]);
    }
  }
  return out;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

// i must be below text.size() and at the start of a character. The two bytes A1 A1 are the
// full-width blank.
bool IsFieldBlankAt(std::string_view text, size_t i) {
  return text[i] == ' ' || text[i] == '\t' || text.substr(i, 2) == "\xA1\xA1";
}

void SkipFieldBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && IsFieldBlankAt(text, i)) i += text[i] == ' ' || text[i] == '\t' ? 1 : 2;
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

namespace {

// Where the last backslash that is a character of its own stands, or npos.
size_t LastBackslash(std::string_view path) {
  // Scanned forwards, since from the end a byte 0x5C can't be told from the second half of a
  // character.
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    if (path[i] == '\\' && GbkCharLength(path, i) == 1) last = i;
  }
  return last;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = LastBackslash(path);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderOfFile(std::string_view path) {
  const size_t slash = LastBackslash(path);
  // The backslash itself is left out: "C:\b.txt" gives "C:".
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool EndsWithBackslash(std::string_view text) {
  // For empty text npos would equal the wrapped size() - 1, so the empty test must stay.
  return !text.empty() && LastBackslash(text) == text.size() - 1;
}

std::wstring FolderOf(std::wstring_view path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

}  // namespace qom
