#!/usr/bin/env bash
# The ctest emulator for Windows programs (scripts/wine-exec.sh), with a
# stand-in for wine: a program's output is printed and its temporary file
# removed however the run ends — normally, at the time limit, or when the
# emulator itself is stopped — and no program is left running; a program
# given a desktop of its own is named for it in the prefix's settings first.
# Usage: wine_exec_test.sh path/to/wine-exec.sh
set -uo pipefail
exec_script=$1
work=$(mktemp -d /tmp/qom-wine-exec-test.XXXXXX)
# A stand-in left running (by a broken emulator) is ended with the test.
trap 'pid=$(cat "$work/pid" 2>/dev/null) && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tmp" "$work/prefix"
touch "$work/prefix/.qom-ready"
# The stand-in: "quick" ends at once with status 3, "hang" runs until
# stopped; both say so first and note their process id. Wine's "reg" notes
# its arguments.
cat >"$work/bin/wine" <<'FAKE'
#!/usr/bin/env bash
[ "$1" = reg ] && { echo "$*" >>"$QOM_TEST_REG_FILE"; exit 0; }
echo "program started: $1"
echo $$ >"$QOM_TEST_PID_FILE"
[ "$(basename "$1")" = quick ] && { echo "program done"; exit 3; }
exec sleep 1000
FAKE
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH" TMPDIR="$work/tmp" QOM_TEST_PID_FILE="$work/pid" QOM_TEST_REG_FILE="$work/reg"

failures=0
expect() {  # expect CASE DESCRIPTION CONDITION...
  local name=$1 what=$2; shift 2
  if ! "$@"; then
    echo "FAIL [$name] $what"
    failures=$((failures + 1))
  fi
}
no_temporary_file() { [ -z "$(ls -A "$work/tmp")" ]; }
program_gone() { local pid; pid=$(cat "$work/pid" 2>/dev/null) && ! kill -0 "$pid" 2>/dev/null; }
printed() { grep -q -- "$1" "$work/out"; }

run_case() {  # run_case NAME EXPECTED-STATUS ARGS... ; the output lands in $work/out
  local name=$1 expected=$2; shift 2
  rm -f "$work/pid"
  timeout 60 bash "$exec_script" "$@" >"$work/out" 2>&1
  local status=$?
  expect "$name" "exit status $status, expected $expected" [ "$status" -eq "$expected" ]
}

# Ends by itself: its output and its status.
run_case normal 3 --prefix "$work/prefix" quick
expect normal "output printed" printed "program done"
expect normal "temporary file removed" no_temporary_file

# Overruns the time limit: ended, its output so far and why.
run_case time-limit 124 --prefix "$work/prefix" --time-limit 1 hang
expect time-limit "output printed" printed "program started: hang"
expect time-limit "says that the limit ended it" printed "did not end within 1s"
expect time-limit "temporary file removed" no_temporary_file
expect time-limit "program ended" program_gone

# The emulator itself is stopped (ctest interrupted, a test run cancelled).
rm -f "$work/pid"
bash "$exec_script" --prefix "$work/prefix" hang >"$work/out" 2>&1 &
emulator=$!
for _ in $(seq 1 100); do [ -s "$work/pid" ] && break; sleep 0.05; done
kill -TERM "$emulator"
(
  trap 'kill "$nap" 2>/dev/null; exit 0' TERM
  sleep 30 & nap=$!
  wait "$nap" && kill -KILL "$emulator"
) >/dev/null 2>&1 &
guard=$!
wait "$emulator"
status=$?
expect stopped "exit status $status, expected 143" [ "$status" -eq 143 ]
expect stopped "output printed" printed "program started: hang"
expect stopped "says that a signal stopped it" printed "stopped by SIGTERM"
expect stopped "temporary file removed" no_temporary_file
expect stopped "program ended" program_gone
kill "$guard" 2>/dev/null

# A desktop of its own: the program's file name is given the desktop, which
# gets a size, before the program runs.
run_case desktop 3 --prefix "$work/prefix" --time-limit 5 --desktop qom-own "$work/quick"
expect desktop "output printed" printed "program done"
registered() { grep -qF -- "$1" "$work/reg"; }
expect desktop "the program named for the desktop" \
  registered 'reg add HKCU\Software\Wine\AppDefaults\quick\Explorer /v Desktop /d qom-own /f'
expect desktop "the desktop's size" registered 'reg add HKCU\Software\Wine\Explorer\Desktops /v qom-own /d 1024x768 /f'

# Bad arguments are refused before anything runs.
run_case no-prefix 2 --time-limit 1 quick
run_case bad-limit 2 --prefix "$work/prefix" --time-limit soon quick
run_case no-program 2 --prefix "$work/prefix" --time-limit 1
run_case bad-desktop 2 --prefix "$work/prefix" --desktop "two words" quick
expect usage "nothing started" [ ! -e "$work/pid" ]

[ $failures -eq 0 ] && echo "wine-exec: all cases passed"
exit $((failures > 0))
