#include "commands/music_import.h"

#include <optional>
#include <vector>

#include "commands/editor_status.h"
#include "commands/ui_names.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"

namespace qom {

std::string FileNamePart(std::string_view path) {
  const std::vector<std::string> parts = SplitGbk(path, '\\');
  return parts.empty() ? std::string() : parts.back();
}

MusicImport::MusicImport(EditorView& view, OpenFileDialog& dialog, WindowPrompts& prompts,
                         CommandFiles& files, const Clock& clock)
    : _view(view), _dialog(dialog), _prompts(prompts), _files(files), _clock(clock) {}

// The target name is the time stamp to the second and the file's own name;
// a second import of that name within the same second replaces the first
// copy. Neither the extension nor the content is checked.
void MusicImport::ImportMusic() {
  const std::optional<std::string> source = _dialog.ChooseFile(
      kOpenDialogTitle, kOpenDialogFilterName, kOpenDialogFilterPattern, _files.RunDirectory());
  if (!source || source->empty()) return;

  // A file of the library is used as it is: a second copy of it would only
  // be left for the clean-up.
  if (LiesInSoundLibrary(*source, _files.SoundLibraryFolder())) {
    _view.SetMusicPathText(*source);
    _view.SetMusicNameText(MusicLabelText(*source));
    return;
  }

  const std::string target =
      _files.SoundLibraryFolder() + "\\" + CurrentTimeStamp(_clock, 4) + FileNamePart(*source);
  if (_files.CopyReplacing(*source, target)) {
    _view.SetMusicPathText(target);
    _view.SetMusicNameText(MusicLabelText(target));
  } else {
    _prompts.ShowMessageBox("抱歉，音乐设置错误，请重试", "错误", MessageBoxKind::Error);
  }
}

}  // namespace qom
