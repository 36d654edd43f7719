#!/usr/bin/env bash
# The layer check against small trees: each case adds one file to a tree
# that keeps its layers and says whether the check must pass or fail, and
# for some what the report must say about the breach.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps every rule: tasks and audio each on common, schedule on
# both, the portable UI on schedule, app on top.
make_good_tree() {
  local root=$1
  mkdir -p "$root"/{common,tasks,audio,schedule,program,app}
  echo '#include <string>' > "$root/common/text.h"
  echo '#include <windows.h>' > "$root/common/gbk_win.cpp"
  echo '#include "common/text.h"' > "$root/tasks/task_table.h"
  echo '#include "common/text.h"' > "$root/audio/player.h"
  printf '#include "audio/player.h"\n#include "tasks/task_table.h"\n' > "$root/schedule/scheduler.h"
  echo '#include "schedule/scheduler.h"' > "$root/program/task_menu.h"
  printf '#include "program/task_menu.h"\n#include "ui_names.h"\n' > "$root/program/window_design.h"
  printf '#include <commctrl.h>\n#include "program/window_design.h"\n#include "common/gbk_win.h"\n' > "$root/app/app_win.cpp"
  echo '#include <winuser.h>' > "$root/app/qom.rc"
  printf '\0\0\1\0' > "$root/app/qom.ico"
}

# expected | file | its text | what the report says of it (when given)
cases=(
  'pass|tasks/task_file.cpp|#include "common/text.h"'
  'pass|schedule/minute_check.h|#include "audio/music_player.h"'
  'pass|app/startup_registration_win.cpp|#include <taskschd.h>'
  'fail|program/startup_registration_win.cpp|#include <taskschd.h>|program/ is portable'
  'fail|schedule/minute_check.cpp|#include "app/timestamp.h"'
  'pass|program/task_editor.cpp|#include "program/window_design.h"'
  'fail|program/task_editor.cpp|#include "timesync/sntp_packet.h"|program/ may not include timesync/'
  'fail|common/timestamp.h|#include "tasks/task_row.h"'
  'fail|audio/player.cpp|#include "schedule/scheduler.h"'
  'fail|program/startup_sequence.cpp|#include "app/app_win.h"'
  'fail|tasks/task_table.cpp|#include <Windows.h>'
  'fail|schedule/scheduler.cpp|  #  include <mmsystem.h>'
  'fail|program/task_menu.cpp|#include "common/gbk_win.h"'
  'fail|audio/mp3_reader.cpp|#include "../app/window_design.h"'
  'fail|tasks/task_file.cpp|#include "vendor/zip.h"'
  'fail|program/main_window_win.cpp|#include <windows.h>'
  'fail|app/startup_sequence.cpp|#include "program/startup_sequence.h"'
  'fail|widgets/button.cpp|#include "common/text.h"'
  'pass|tasks/task_row.h|#include "tasks/task_table.h"'
  'pass|program/startup_sequence.cpp|#include "schedule/scheduler.h"'
  'pass|program/calendar_page.h|#include "program/command_ports.h"'
  'pass|program/music_import.cpp|#include "audio/player.h"'
  'pass|app/tray_icon_win.cpp|#include "tasks/task_table.h"'
  'fail|audio/player.cpp|#include "tasks/task_row.h"|audio/ may not include tasks/'
  'fail|audio/stop_music.h|#include "tasks/task.h"|audio/ may not include tasks/'
  'fail|tasks/task_table.cpp|#include "audio/pcm.h"|tasks/ may not include audio/'
  'fail|common/clock.h|#include "audio/pcm.h"|common/ may not include audio/'
  'fail|tasks/task.h|#include "schedule/minute_plan.h"|tasks/ may not include schedule/'
  'fail|audio/playback.cpp|#include "program/ui_names.h"|audio/ may not include program/'
  'fail|schedule/next_bell.cpp|#include "program/command_ports.h"|schedule/ may not include program/'
  'fail|schedule/minute_check.h|#include "program/activity_log.h"|schedule/ may not include program/'
  'fail|commands/task_menu.h|#include "program/window_design.h"|folder commands is not a layer'
  'fail|program/tray_menu.cpp|#include "app/tray_icon_win.h"|program/ may not include app/'
  'fail|tasks/task_file.cpp|#include "/usr/include/zip.h"|is in no layer'
)

failed=0
make_good_tree "$work/good"
if ! out=$(bash "$check" "$work/good"); then
  echo "FAIL: the good tree was refused: $out"
  failed=1
fi
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r expected file text says <<<"$c"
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
  elif [ -n "$says" ] && [[ $out != *"$file:"*"$says"* ]]; then
    echo "FAIL: $file with '$text': the report does not say '$says' of it: $out"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "check-layers: $n cases as expected"
exit $failed
