// fuzz-sources: tasks/task_file.cpp tasks/music_path.cpp
// Decodes any bytes as a task file; what comes out encodes to a file that
// decodes to the same rows and is never taken for a damaged one. Every music
// path read is also looked up as a moved program folder would be: it stays,
// or becomes the file of the same name in this copy's library.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tasks/music_path.h"
#include "tasks/task_file.h"

namespace {

constexpr char kOwnLibrary[] = "C:\\qom\\QOMdata\\sound";

void CheckMusicPath(const std::string& stored) {
  const std::string own = std::string(kOwnLibrary) + "\\";
  // Only files of the own library exist.
  const qom::PathExistsCheck exists = [&own](const std::string& path) { return path.rfind(own, 0) == 0; };
  const std::string resolved = qom::ResolveMusicPath(stored, kOwnLibrary, exists);
  if (resolved == stored) return;
  if (resolved != own + std::string(qom::MusicFileName(stored))) std::abort();
  if (!qom::IsPlainFileName(qom::MusicFileName(resolved))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qom::TaskRows rows = qom::DecodeTaskFile(bytes);
  const std::string encoded = qom::EncodeTaskFile(rows);
  const qom::TaskRows again = qom::DecodeTaskFile(encoded);
  if (again.size() != rows.size()) std::abort();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (again[r].cells != rows[r].cells || again[r].value != rows[r].value || again[r].stateImage != 1) std::abort();
    CheckMusicPath(rows[r].Cell(qom::MusicPath));
  }
  if (qom::EncodeTaskFile(again) != encoded) std::abort();
  if (!qom::IsWholeTaskFile(encoded)) std::abort();
  // A whole file holds nothing that decoding drops.
  if (qom::IsWholeTaskFile(bytes) && rows.size() * qom::kColumnCount * 19 > size) std::abort();
  return 0;
}
