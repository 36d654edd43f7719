// The GBK <-> UTF-16 conversions on iconv, for the native tests and the
// fuzzers. The Windows build compiles it to nothing.
#include "common/gbk_unicode.h"

#ifndef _WIN32

#include <cerrno>

#include <iconv.h>

namespace qom {
namespace {

// Closes the conversion when the scope ends.
class Converter {
 public:
  Converter(const char* to, const char* from) : _cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) iconv_close(_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return _cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return _cd; }

 private:
  iconv_t _cd;
};

// Converts all input; a unit that cannot be converted is replaced by "?"
// in the target form and skipped (skip bytes of input). Returns whether
// nothing was replaced.
bool Convert(const char* to, const char* from, const char* input, size_t size, size_t skip,
             const char* question, size_t questionSize, std::string& out) {
  out.clear();
  Converter cd(to, from);
  if (!cd.Valid()) return false;
  bool exact = true;
  char* in = const_cast<char*>(input);
  size_t inLeft = size;
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd.Get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a character cut at the end): one unit stands in.
    exact = false;
    out.append(question, questionSize);
    const size_t step = inLeft < skip ? inLeft : skip;
    in += step;
    inLeft -= step;
  }
  return exact;
}

}  // namespace

bool Utf16ToGbk(std::u16string_view text, std::string& gbk) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return Convert("CP936", "UTF-16LE", bytes.data(), bytes.size(), 2, "?", 1, gbk);
}

bool GbkToUtf16(std::string_view gbk, std::u16string& text) {
  std::string bytes;
  const bool exact = Convert("UTF-16LE", "CP936", gbk.data(), gbk.size(), 1, "?\0", 2, bytes);
  text.clear();
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return exact;
}

}  // namespace qom

#endif  // _WIN32
