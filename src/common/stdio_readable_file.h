// A ReadableFile over a C stream the caller opened.
#pragma once

#include <cstdio>

#include "common/file_system.h"

namespace qom {

class StdioReadableFile final : public ReadableFile {
 public:
  // Takes ownership of file (binary mode, at its start); a null file is
  // an empty one.
  explicit StdioReadableFile(std::FILE* file);
  ~StdioReadableFile() override;
  StdioReadableFile(const StdioReadableFile&) = delete;
  StdioReadableFile& operator=(const StdioReadableFile&) = delete;

  size_t Read(uint8_t* buffer, size_t size) override;
  std::optional<uint64_t> Size() const override { return _size; }
  bool Seek(uint64_t offset) override;

 private:
  std::FILE* _file;
  std::optional<uint64_t> _size;
};

}  // namespace qom
