#!/usr/bin/env bash
# Keeps the layers of src/ apart. A file may include its own folder and the
# folders its row of the table below names, nothing else:
#   common  at the bottom, includes no other layer
#   tasks and audio side by side on common, neither includes the other
#   stream (the network's audio) on common and audio
#   schedule on both (and stream); program, the portable
#   UI (the ports, the presenters, the window design and the sequences), on
#   schedule; app, the Win32 shell, on top.
# Portable files (every name not ending in _win.cpp / _win.h) include no
# Windows header, program/ holds no Windows file and app/ nothing else.
# Usage: check-layers.sh [src folder]   (default: the src/ of this tree)
# Prints one line per breach and exits 1 if there was any.
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
[ -d "$src" ] || { echo "check-layers: no folder $src" >&2; exit 2; }

# The allowed edges, one row a layer from the bottom up: the layer, then the
# other layers it may include. A folder of src/ without a row is refused.
edges='
  common:
  tasks:    common
  audio:    common
  stream:   common audio
  schedule: common tasks audio stream
  program:  common tasks audio stream schedule
  app:      common tasks audio stream schedule program timesync
  timesync: common
'
declare -A may_include
layers=()
while IFS=: read -r name allowed; do
  name=${name//[[:space:]]/}
  [ -n "$name" ] || continue
  read -ra below <<<"$allowed"
  layers+=("$name")
  may_include[$name]=${below[*]}
done <<<"$edges"
is_layer() { [ -n "$1" ] && [ -n "${may_include[$1]+set}" ]; }

# Headers of the Windows SDK that portable code must not see. The C and C++
# library headers are not in it.
windows_headers=' windows.h windef.h winbase.h winuser.h wingdi.h winnt.h winerror.h winreg.h winnls.h windowsx.h
  commctrl.h commdlg.h shellapi.h shlobj.h shlwapi.h shobjidl.h uxtheme.h dwmapi.h
  mmsystem.h mmreg.h msacm.h mmdeviceapi.h audiopolicy.h endpointvolume.h audioclient.h functiondiscoverykeys_devpkey.h ks.h ksmedia.h
  objbase.h combaseapi.h ole2.h oleauto.h olectl.h objidl.h unknwn.h wtypes.h comdef.h comutil.h propidl.h propvarutil.h initguid.h
  taskschd.h tlhelp32.h psapi.h processthreadsapi.h synchapi.h handleapi.h fileapi.h sysinfoapi.h securitybaseapi.h
  winsock2.h ws2tcpip.h winternl.h lmcons.h sddl.h aclapi.h userenv.h wtsapi32.h powrprof.h '

failures=0
fail() { echo "$1"; failures=$((failures + 1)); }

while IFS= read -r file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  base=${rel##*/}
  portable=1
  [[ $base == *_win.cpp || $base == *_win.h || $base == *.rc || $base == *.manifest || $base == *.ico ]] && portable=0

  if ! is_layer "$layer"; then
    [[ $rel == */* ]] && fail "$rel: folder $layer is not a layer (${layers[*]})"
    continue
  fi
  if [ "$layer" = program ] && [ "$portable" = 0 ]; then
    fail "$rel: program/ is portable; a Windows file belongs in app/ or beside what it implements"
  fi
  if [ "$layer" = app ] && [ "$portable" = 1 ]; then
    fail "$rel: app/ holds only the Windows shell (*_win.*, qom.rc and its resources); portable code belongs in program/"
  fi

  line=0
  while IFS= read -r text; do
    line=$((line + 1))
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    kind=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    if [ "$kind" = '<' ]; then
      lower=${target##*/}
      lower=${lower,,}
      if [ "$portable" = 1 ] && [[ $windows_headers == *" $lower "* ]]; then
        fail "$rel:$line: portable file includes the Windows header <$target>"
      fi
      continue
    fi
    if [[ $target == *../* || $target == ./* ]]; then
      fail "$rel:$line: \"$target\": include from the src root, not by a relative path"
      continue
    fi
    if [ "$portable" = 1 ] && [[ $target == *_win.h ]]; then
      fail "$rel:$line: portable file includes the Windows header \"$target\""
    fi
    [[ $target == */* ]] || continue  # a file of its own folder
    target_layer=${target%%/*}
    [ "$target_layer" = "$layer" ] && continue
    if ! is_layer "$target_layer"; then
      fail "$rel:$line: \"$target\" is in no layer"
    elif [[ " ${may_include[$layer]} " != *" $target_layer "* ]]; then
      fail "$rel:$line: $layer/ may not include $target_layer/ (\"$target\"); $layer/ may include ${may_include[$layer]:-no other layer}"
    fi
  done < "$file"
done < <(find "$src" -type f | LC_ALL=C sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures breach(es) of the layer rules in $src"
  exit 1
fi
echo "check-layers: $src keeps its layers"
