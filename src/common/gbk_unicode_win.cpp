#include "common/gbk_unicode.h"

#include <windows.h>

namespace qom {
namespace {

constexpr UINT kGbkCodePage = 936;

// The INI files are small; one call of the Windows function per text.
bool FitsInt(size_t size) { return size < (size_t{1} << 30); }

}  // namespace

bool Utf16ToGbk(std::u16string_view text, std::string& gbk) {
  gbk.clear();
  if (text.empty()) return true;
  if (!FitsInt(text.size())) return false;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &usedDefault);
  if (needed <= 0) return false;
  gbk.resize(static_cast<size_t>(needed));
  usedDefault = FALSE;
  const int written =
      WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, length, gbk.data(), needed, nullptr, &usedDefault);
  gbk.resize(static_cast<size_t>(written > 0 ? written : 0));
  return written > 0 && !usedDefault;
}

bool GbkToUtf16(std::string_view gbk, std::u16string& text) {
  text.clear();
  if (gbk.empty()) return true;
  if (!FitsInt(gbk.size())) return false;
  const int length = static_cast<int>(gbk.size());
  // Strict first, so that a bad byte is known; then the lenient conversion
  // gives the text with the system's stand-in for it.
  int needed = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
  const bool valid = needed > 0;
  const DWORD flags = valid ? MB_ERR_INVALID_CHARS : 0;
  if (!valid) needed = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  const int written = MultiByteToWideChar(kGbkCodePage, flags, gbk.data(), length, wide.data(), needed);
  wide.resize(static_cast<size_t>(written > 0 ? written : 0));
  text.assign(wide.begin(), wide.end());
  return valid && written > 0;
}

}  // namespace qom
