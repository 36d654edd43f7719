#!/usr/bin/env bash
# The making of a build tree's Wine prefix (scripts/wine-prefix.sh), with
# stand-ins for Wine: runs started together on a missing prefix (ctest -j on
# a fresh tree) make it once, and none of them deletes what another made or
# goes on before the prefix is ready.
# Usage: wine_prefix_test.sh path/to/wine-prefix.sh
set -uo pipefail
prefix_script=$1
work=$(mktemp -d /tmp/qom-wine-prefix-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# wineboot takes a while, as the real one does, and leaves a file behind;
# wine and wineserver do nothing.
cat >"$work/bin/wineboot" <<'FAKE'
#!/usr/bin/env bash
echo made >>"$QOM_TEST_LOG"
sleep 0.5
echo made >"$WINEPREFIX/system.reg"
FAKE
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/wine"
cp "$work/bin/wine" "$work/bin/wineserver"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" QOM_TEST_LOG="$work/log"

failures=0
expect() {  # expect DESCRIPTION CONDITION...
  local what=$1; shift
  if ! "$@"; then
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

prefix=$work/tree/wineprefix
runs=6
for i in $(seq 1 $runs); do
  # Each run notes whether the prefix was whole when it was told it is ready.
  ( timeout 60 bash "$prefix_script" "$prefix" &&
      [ -f "$prefix/.qom-ready" ] && [ -f "$prefix/system.reg" ] && echo ready >>"$work/results" ) &
done
wait

made=$(grep -c made "$work/log" 2>/dev/null || echo 0)
ready=$(grep -c ready "$work/results" 2>/dev/null || echo 0)
expect "the prefix was made $made times, expected once" [ "$made" -eq 1 ]
expect "$ready of $runs runs found the prefix whole when they went on" [ "$ready" -eq "$runs" ]
expect "the prefix is ready" [ -f "$prefix/.qom-ready" ]

# A ready prefix is left as it is.
echo kept >"$prefix/user.reg"
bash "$prefix_script" "$prefix"
expect "a ready prefix was made again" [ "$(grep -c made "$work/log")" -eq "$made" ]
expect "a ready prefix lost a file" [ -f "$prefix/user.reg" ]

[ "$failures" -eq 0 ] && echo "wine-prefix: all cases passed"
exit $((failures > 0))
