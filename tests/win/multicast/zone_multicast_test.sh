#!/usr/bin/env bash
# A multicast zone's stream from the program's Winsock sender under Wine,
# in network namespaces this test makes itself, so that nothing can leave
# the machine: the sender's namespace and the receiver's, joined by a veth
# pair alone, each with its loopback up and a route for 239.0.0.0/8 on its
# end of the pair. The sender sets loopback of multicast off, so a receiver
# beside it on the same stack hears nothing (checked too); the one across
# the pair gets every packet, in order, with the zone's TTL (the pair is one
# link: nothing on the way lowers it), and the BYE.
#
# The sender's Winsock sockets are made by the wineserver, so the test runs
# a wineserver of its own in the sender's namespace, on an overlay of the
# build's prefix in a private mount namespace: the prefix itself is not
# written and the shared wineserver is not touched.
#
# Usage: zone_multicast_test.sh --prefix PREFIX sender.exe
# Exits 77 (ctest: skipped) when no namespace can be made here.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
[ "${1:-}" = "--prefix" ] && [ $# -eq 3 ] || { echo "usage: $0 --prefix PREFIX sender.exe" >&2; exit 2; }
prefix=$2
sender=$3
group=239.255.42.17
port=50400
ttl=3
packets=60

if [ -z "${QOM_MULTICAST_SENDER_NS:-}" ]; then
  for tool in ip unshare mount python3 wine wineserver; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool here, so no namespaces for the multicast test"; exit 77; }
  done
  if [ "$(id -u)" = 0 ] && unshare -mn true 2>/dev/null; then
    ns=(unshare -mn)
  elif unshare -rmn true 2>/dev/null; then
    ns=(unshare -rmn)
  else
    echo "SKIP: neither root nor user namespaces here: the multicast test cannot make its network namespaces"
    exit 77
  fi
  [ -f "$prefix/.qom-ready" ] || bash "$root/scripts/wine-prefix.sh" "$prefix" || exit 1
  QOM_MULTICAST_SENDER_NS=1 exec "${ns[@]}" bash "$0" "$@"
fi

# In the sender's namespace from here on.
. "$root/scripts/wine-env.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/qom-multicast.XXXXXX")
receiver=""
beside=""
cleanup() {
  [ -z "$beside" ] || kill "$beside" 2>/dev/null
  [ -z "$receiver" ] || kill "$receiver" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  umount "$work/prefix" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; exit 1; }

mount --make-rprivate / || fail "no private mounts"
mkdir -p "$work/upper" "$work/scratch" "$work/prefix"
mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$work/upper,workdir=$work/scratch" "$work/prefix" ||
  fail "no overlay of the Wine prefix"
ip link set lo up || fail "no loopback"

# The receiver's namespace: it waits for its end of the pair, then listens.
mkfifo "$work/inside" "$work/go" "$work/ready" "$work/ready-beside" "$work/done"
unshare -n bash -c '
  echo inside >"$1/inside"
  read -r _ <"$1/go"
  ip link set lo up && ip addr add 10.213.0.2/30 dev qomb && ip link set qomb up &&
    ip route add 239.0.0.0/8 dev qomb || exit 3
  exec python3 "$2" --group "$3" --port "$4" --interface 10.213.0.2 --ttl "$5" --packets "$6" --ready "$1/ready"
' receiver "$work" "$here/multicast_receiver.py" "$group" "$port" "$ttl" "$packets" &
receiver=$!
read -r -t 60 _ <"$work/inside" || fail "the receiver's namespace was not made"
ip link add qoma type veth peer name qomb netns "$receiver" || fail "no veth pair"
ip addr add 10.213.0.1/30 dev qoma && ip link set qoma up && ip route add 239.0.0.0/8 dev qoma ||
  fail "the sender's end of the pair"
echo go >"$work/go"
read -r -t 60 _ <"$work/ready" || fail "the receiver did not start"

# A receiver beside the sender, on its own stack: must hear nothing.
python3 "$here/multicast_receiver.py" --group "$group" --port "$port" --interface 10.213.0.1 --ttl "$ttl" \
  --packets "$packets" --ready "$work/ready-beside" --done "$work/done" --expect-nothing &
beside=$!
read -r -t 60 _ <"$work/ready-beside" || fail "the receiver beside the sender did not start"

# A console program: no display wanted.
WINEPREFIX="$work/prefix" timeout -k 10 120 env -u DISPLAY wine "$sender" "$group" "$port" "$ttl" "$packets" </dev/null
sent=$?
[ $sent -eq 0 ] || echo "FAIL: the sender exited with $sent"

wait "$receiver"
heard=$?
receiver=""
echo done >"$work/done"
wait "$beside"
quiet=$?
beside=""
[ $sent -eq 0 ] && [ $heard -eq 0 ] && [ $quiet -eq 0 ] || exit 1
echo "PASS: $packets packets to $group:$port with TTL $ttl across the pair, in order, with the BYE; none beside the sender"
