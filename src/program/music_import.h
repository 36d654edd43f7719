// Music import: copies a chosen file into the sound library under a
// time-stamped name and hands the copy's path to the task editor.
#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "program/command_ports.h"

namespace qom {

class MusicImport {
 public:
  MusicImport(EditorView& view, OpenFileDialog& dialog, WindowPrompts& prompts, FileSystem& files,
              std::string runDirectory,
              const Clock& clock);

  // Button "set music". Changes only the editor's music path, and only
  // when the copy succeeded.
  void ImportMusic();

 private:
  EditorView& _view;
  OpenFileDialog& _dialog;
  WindowPrompts& _prompts;
  FileSystem& _files;
  const std::string _runDirectory;
  const std::string _library;
  const Clock& _clock;
};

}  // namespace qom
