#include "program/music_import.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/byte_source.h"
#include "audio/mp3_reader.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/editor_status.h"
#include "program/ui_names.h"
#include "tasks/music_path.h"

namespace qom {

MusicImport::MusicImport(EditorView& view, OpenFileDialog& dialog, WindowPrompts& prompts,
                         FileSystem& files, std::string runDirectory, const Clock& clock)
    : _view(view),
      _dialog(dialog),
      _prompts(prompts),
      _files(files),
      _runDirectory(std::move(runDirectory)),
      _library(DataPaths::For(_runDirectory).soundLibrary),
      _clock(clock) {}

namespace {

// A file that cannot be read is left for the copy to report.
bool IsPlainlyNoMp3(FileSystem& files, const std::string& path) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  if (!file) return false;
  Mp3StreamReader reader(std::make_unique<ReadableFileSource>(std::move(file)));
  Mp3Frame frame;
  return !reader.NextFrame(frame);
}

}  // namespace

// The target name is the time stamp to the second and the file's own name;
// a second import of that name within the same second replaces the first
// copy. The extension is not checked; the content must hold an MP3 frame,
// or the bell would be silent at its minute.
void MusicImport::ImportMusic() {
  const std::optional<std::string> source = _dialog.ChooseFile(
      kOpenDialogTitle, kOpenDialogFilterName, kOpenDialogFilterPattern, _runDirectory);
  if (!source || source->empty()) return;
  if (IsPlainlyNoMp3(_files, *source)) {
    _prompts.ShowMessageBox("所选文件不是可播放的MP3文件", "错误：", MessageBoxKind::Error);
    return;
  }

  // A file of the library is used as it is: a second copy of it would only
  // be left for the clean-up.
  if (IsInsideSoundLibrary(*source, _library)) {
    _view.SetMusicPathText(*source);
    _view.SetMusicNameText(MusicLabelText(*source));
    return;
  }

  const std::string target = _library + "\\" + CurrentTimeStamp(_clock, TimeStampFormat::kDateTime) +
                             std::string(FileNameOf(*source));
  if (_files.CopyReplacing(*source, target)) {
    _view.SetMusicPathText(target);
    _view.SetMusicNameText(MusicLabelText(target));
  } else {
    _prompts.ShowMessageBox("抱歉，音乐设置错误，请重试", "错误", MessageBoxKind::Error);
  }
}

}  // namespace qom
