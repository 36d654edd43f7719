#!/usr/bin/env bash
# Keeps the layers of src/ apart. A file may include only its own layer and
# the layers below it:
#   common < tasks < audio < schedule < commands < program < app
# Portable files (every name not ending in _win.cpp / _win.h) include no
# Windows header, program/ holds no Windows file and app/ nothing else.
# Usage: check-layers.sh [src folder]   (default: the src/ of this tree)
# Prints one line per breach and exits 1 if there was any.
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
[ -d "$src" ] || { echo "check-layers: no folder $src" >&2; exit 2; }

layers=(common tasks audio schedule commands program app)
declare -A rank_of
for i in "${!layers[@]}"; do rank_of[${layers[$i]}]=$i; done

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
  rank=${rank_of[$layer]:--1}
  portable=1
  [[ $base == *_win.cpp || $base == *_win.h || $base == *.rc || $base == *.manifest || $base == *.ico ]] && portable=0

  if [ "$rank" -lt 0 ]; then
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
    target_rank=${rank_of[$target_layer]:--1}
    if [ "$target_rank" -lt 0 ]; then
      fail "$rel:$line: \"$target\" is in no layer"
    elif [ "$target_rank" -gt "$rank" ]; then
      fail "$rel:$line: $layer/ may not include $target_layer/ (\"$target\"): the order is ${layers[*]}"
    fi
  done < "$file"
done < <(find "$src" -type f | LC_ALL=C sort)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures breach(es) of the layer rules in $src"
  exit 1
fi
echo "check-layers: $src keeps its layers"
