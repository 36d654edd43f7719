// Where the MP3 reader gets its bytes from: a file or a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "common/file_system.h"
#include "common/stdio_readable_file.h"

namespace qom {

// A sequence of bytes read piece by piece from a current position that
// starts at offset 0.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to size bytes from the current position and moves past them.
  // Returns the count; 0 at the end of the data or after a read error.
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
  // Total size in bytes, when the source knows it.
  virtual std::optional<uint64_t> Size() const = 0;
  // Moves the current position to offset (clamped to the size). False when
  // the source cannot seek; the position is then unchanged.
  virtual bool Seek(uint64_t offset) = 0;
};

// A file the FileSystem opened (see FileSystem::OpenForReading), owned.
class ReadableFileSource final : public ByteSource {
 public:
  explicit ReadableFileSource(std::unique_ptr<ReadableFile> file) : _file(std::move(file)) {}
  size_t Read(uint8_t* buffer, size_t size) override { return _file->Read(buffer, size); }
  std::optional<uint64_t> Size() const override { return _file->Size(); }
  bool Seek(uint64_t offset) override { return _file->Seek(offset); }

 private:
  std::unique_ptr<ReadableFile> _file;
};

// A file opened by the caller. The source owns the FILE* and closes it.
class FileByteSource final : public ByteSource {
 public:
  // Takes ownership of file (binary mode, positioned at its start); a null
  // file is an empty source.
  explicit FileByteSource(std::FILE* file) : _file(file) {}

  size_t Read(uint8_t* buffer, size_t size) override { return _file.Read(buffer, size); }
  std::optional<uint64_t> Size() const override { return _file.Size(); }
  bool Seek(uint64_t offset) override { return _file.Seek(offset); }

 private:
  StdioReadableFile _file;
};

// Bytes held by the caller, who keeps them alive while the source is used.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : _bytes(bytes) {}
  explicit MemoryByteSource(const std::string& bytes)
      : _bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

  size_t Read(uint8_t* buffer, size_t size) override;
  std::optional<uint64_t> Size() const override { return _bytes.size(); }
  bool Seek(uint64_t offset) override;

 private:
  std::span<const uint8_t> _bytes;
  size_t _position = 0;
};

}  // namespace qom
