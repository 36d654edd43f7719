// GBK texts on windows and controls: the one place UI code converts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qom {

void SetWindowTextGbk(HWND window, std::string_view text);
std::string GetWindowTextGbk(HWND window);
// A combo box's selected item text; "" when nothing is selected.
std::string SelectedItemTextGbk(HWND combo);
int MessageBoxGbk(HWND owner, std::string_view text, std::string_view title, UINT type);

}  // namespace qom
