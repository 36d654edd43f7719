// GBK (code page 936) <-> UTF-16 at the edge to the wide Win32 functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qom {

// GBK bytes to UTF-16; bytes that are no GBK character become the
// system's replacement character.
std::wstring WidenGbk(std::string_view gbk);

// UTF-16 to GBK bytes; characters GBK lacks become "?" (no look-alikes).
std::string NarrowToGbk(std::wstring_view wide);

// The same conversions, done in pieces of at most maxPiece input units
// (never splitting a character). The two above use pieces that fit the
// int lengths of the Windows functions; tests use small ones.
std::wstring WidenGbkInPieces(std::string_view gbk, size_t maxPiece);
std::string NarrowToGbkInPieces(std::wstring_view wide, size_t maxPiece);

}  // namespace qom
