#include "common/stdio_readable_file.h"

#include <algorithm>

namespace qom {
namespace {

// 64-bit file offsets on both platforms, so files over 2 GB still report
// their size instead of failing.
bool SeekFile(std::FILE* file, int64_t offset, int origin) {
#if defined(_WIN32)
  return _fseeki64(file, offset, origin) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

int64_t TellFile(std::FILE* file) {
#if defined(_WIN32)
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

// The size of a seekable file, leaving its position where it was; nothing
// for pipes and other streams that cannot seek.
std::optional<uint64_t> MeasureFile(std::FILE* file) {
  const int64_t start = TellFile(file);
  if (start < 0 || !SeekFile(file, 0, SEEK_END)) return std::nullopt;
  const int64_t end = TellFile(file);
  if (!SeekFile(file, start, SEEK_SET) || end < 0) return std::nullopt;
  return static_cast<uint64_t>(end);
}

}  // namespace

StdioReadableFile::StdioReadableFile(std::FILE* file) : _file(file) {
  if (_file) _size = MeasureFile(_file);
}

StdioReadableFile::~StdioReadableFile() {
  if (_file) std::fclose(_file);
}

size_t StdioReadableFile::Read(uint8_t* buffer, size_t size) {
  if (!_file || size == 0) return 0;
  return std::fread(buffer, 1, size, _file);
}

bool StdioReadableFile::Seek(uint64_t offset) {
  if (!_file || !_size) return false;
  offset = std::min(offset, *_size);
  return SeekFile(_file, static_cast<int64_t>(offset), SEEK_SET);
}

}  // namespace qom
