/*
 * Carries text between GBK strings and the wide-character Win32 calls, widening it on the way in
 * and narrowing it on the way out.
 */
#include "app/win_text_win.h"

#include "common/gbk_win.h"

namespace qom {

void SetWindowTextGbk(HWND window, std::string_view text) {
  SetWindowTextW(window, WidenGbk(text).c_str());
}

std::string GetWindowTextGbk(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The count passed includes the terminator, the one returned does not: for "abc" 4 goes in and 3
  // comes back. A failed read ends as an empty string.
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return NarrowToGbk(text);
}

std::string SelectedItemTextGbk(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // CB_GETLBTEXT takes no buffer size, so the buffer must already have room for the text and its
  // terminator.
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return NarrowToGbk(text);
}

int MessageBoxGbk(HWND owner, std::string_view text, std::string_view title, UINT type) {
  return MessageBoxW(owner, WidenGbk(text).c_str(), WidenGbk(title).c_str(), type);
}

}  // namespace qom
