// GBK (code page 936) <-> UTF-16 code units, on the platform's own tables,
// for the core's INI codec, which meets files that an editor saved in a
// Unicode form. Windows implements it with its code page functions, the
// native build with iconv.
#pragma once

#include <string>
#include <string_view>

namespace qom {

// UTF-16 to GBK. False when a character has no GBK form (it becomes "?",
// with no look-alikes), an unpaired surrogate included.
bool Utf16ToGbk(std::u16string_view text, std::string& gbk);

// GBK to UTF-16. False when the bytes are not all GBK characters (each bad
// byte becomes "?").
bool GbkToUtf16(std::string_view gbk, std::u16string& text);

}  // namespace qom
