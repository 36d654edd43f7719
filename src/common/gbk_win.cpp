#include "common/gbk_win.h"

#include <windows.h>

#include <algorithm>

#include "common/text.h"

namespace qom {
namespace {

constexpr UINT kGbkCodePage = 936;

// No best-fit look-alikes ("A" for a letter with a macron): a file name
// with a character GBK lacks becomes an invalid name, not another file's.
constexpr DWORD kNarrowFlags = WC_NO_BEST_FIT_CHARS;

// Well inside the int lengths of MultiByteToWideChar / WideCharToMultiByte,
// also for the output: a GBK byte gives at most one UTF-16 unit, a UTF-16
// unit at most two GBK bytes.
constexpr size_t kApiPiece = size_t{1} << 30;

// Length of the longest prefix of text, at most maxPiece bytes, that ends
// on a character boundary (at least one whole character).
size_t GbkPieceLength(std::string_view text, size_t maxPiece) {
  maxPiece = std::max<size_t>(maxPiece, 2);
  if (text.size() <= maxPiece) return text.size();
  // A byte below 0x40 is neither a lead nor a trail byte, so a character
  // ends with it however the bytes before it pair up, even in damaged text.
  for (size_t end = maxPiece; end > maxPiece / 2; --end) {
    if (static_cast<unsigned char>(text[end - 1]) < 0x40) return end;
  }
  // Otherwise pair the bytes up from the start of the piece.
  size_t end = 0;
  while (true) {
    const size_t next = end + (IsGbkLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > maxPiece) break;
    end = next;
  }
  return end;
}

// Length of the longest prefix of at most maxPiece units that does not cut
// a surrogate pair.
size_t WidePieceLength(std::wstring_view text, size_t maxPiece) {
  maxPiece = std::max<size_t>(maxPiece, 2);
  if (text.size() <= maxPiece) return text.size();
  const wchar_t last = text[maxPiece - 1];
  return (last >= 0xD800 && last <= 0xDBFF) ? maxPiece - 1 : maxPiece;
}

void AppendWidened(std::string_view piece, std::wstring& out) {
  const int length = static_cast<int>(piece.size());
  const int needed = MultiByteToWideChar(kGbkCodePage, 0, piece.data(), length, nullptr, 0);
  if (needed <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(needed));
  const int written =
      MultiByteToWideChar(kGbkCodePage, 0, piece.data(), length, out.data() + start, needed);
  out.resize(start + static_cast<size_t>(std::max(written, 0)));
}

void AppendNarrowed(std::wstring_view piece, std::string& out) {
  const int length = static_cast<int>(piece.size());
  const int needed = WideCharToMultiByte(kGbkCodePage, kNarrowFlags, piece.data(), length, nullptr,
                                         0, nullptr, nullptr);
  if (needed <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(needed));
  const int written = WideCharToMultiByte(kGbkCodePage, kNarrowFlags, piece.data(), length,
                                          out.data() + start, needed, nullptr, nullptr);
  out.resize(start + static_cast<size_t>(std::max(written, 0)));
}

}  // namespace

std::wstring WidenGbkInPieces(std::string_view gbk, size_t maxPiece) {
  std::wstring wide;
  wide.reserve(gbk.size());
  while (!gbk.empty()) {
    const size_t length = GbkPieceLength(gbk, maxPiece);
    AppendWidened(gbk.substr(0, length), wide);
    gbk.remove_prefix(length);
  }
  return wide;
}

std::string NarrowToGbkInPieces(std::wstring_view wide, size_t maxPiece) {
  std::string gbk;
  gbk.reserve(wide.size() * 2);
  while (!wide.empty()) {
    const size_t length = WidePieceLength(wide, maxPiece);
    AppendNarrowed(wide.substr(0, length), gbk);
    wide.remove_prefix(length);
  }
  return gbk;
}

std::wstring WidenGbk(std::string_view gbk) { return WidenGbkInPieces(gbk, kApiPiece); }

std::string NarrowToGbk(std::wstring_view wide) { return NarrowToGbkInPieces(wide, kApiPiece); }

}  // namespace qom
