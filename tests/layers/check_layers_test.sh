#!/usr/bin/env bash
# The layer check against small trees: each case adds one file to a tree
# that keeps its layers and says whether the check must pass or fail.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps every rule: each layer includes the one below it.
make_good_tree() {
  local root=$1
  mkdir -p "$root"/{common,tasks,audio,schedule,commands,program,app}
  echo '#include <string>' > "$root/common/text.h"
  echo '#include <windows.h>' > "$root/common/gbk_win.cpp"
  echo '#include "common/text.h"' > "$root/tasks/task_table.h"
  echo '#include "tasks/task_table.h"' > "$root/audio/player.h"
  echo '#include "audio/player.h"' > "$root/schedule/scheduler.h"
  echo '#include "schedule/scheduler.h"' > "$root/commands/task_menu.h"
  printf '#include "commands/task_menu.h"\n#include "ui_names.h"\n' > "$root/program/window_design.h"
  printf '#include <commctrl.h>\n#include "program/window_design.h"\n#include "common/gbk_win.h"\n' > "$root/app/app_win.cpp"
  echo '#include <winuser.h>' > "$root/app/qom.rc"
  printf '\0\0\1\0' > "$root/app/qom.ico"
}

# expected | file | its text
cases=(
  'pass|tasks/task_file.cpp|#include "common/text.h"'
  'pass|schedule/minute_check.h|#include "audio/music_player.h"'
  'pass|commands/startup_registration_win.cpp|#include <taskschd.h>'
  'fail|schedule/minute_check.cpp|#include "app/timestamp.h"'
  'fail|commands/task_editor.cpp|#include "program/window_design.h"'
  'fail|common/timestamp.h|#include "tasks/task_row.h"'
  'fail|audio/player.cpp|#include "schedule/scheduler.h"'
  'fail|program/startup_sequence.cpp|#include "app/app_win.h"'
  'fail|tasks/task_table.cpp|#include <Windows.h>'
  'fail|schedule/scheduler.cpp|  #  include <mmsystem.h>'
  'fail|commands/task_menu.cpp|#include "common/gbk_win.h"'
  'fail|audio/mp3_reader.cpp|#include "../app/window_design.h"'
  'fail|tasks/task_file.cpp|#include "vendor/zip.h"'
  'fail|program/main_window_win.cpp|#include <windows.h>'
  'fail|app/startup_sequence.cpp|#include "program/startup_sequence.h"'
  'fail|widgets/button.cpp|#include "common/text.h"'
)

failed=0
make_good_tree "$work/good"
if ! out=$(bash "$check" "$work/good"); then
  echo "FAIL: the good tree was refused: $out"
  failed=1
fi
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r expected file text <<<"$c"
  n=$((n + 1))
  tree="$work/case$n"
  make_good_tree "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$text" >> "$tree/$file"
  out=$(bash "$check" "$tree"); rc=$?
  if [ "$expected" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $file with '$text' was refused: $out"; failed=1
  elif [ "$expected" = fail ] && [ $rc -ne 1 ]; then
    echo "FAIL: $file with '$text' passed (exit $rc): $out"; failed=1
  elif [ "$expected" = fail ] && [[ $out != *"$file"* ]]; then
    echo "FAIL: $file with '$text': the report does not name the file: $out"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "check-layers: $n cases as expected"
exit $failed
