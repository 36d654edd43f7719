#!/usr/bin/env python3
"""A receiver of one zone's multicast stream, on the interface given.

Joins the group on the RTP port and the one above it, says "ready" on the
ready file (a fifo the test reads), and reads until the RTCP BYE; every
datagram's TTL comes with it (IP_RECVTTL). With --expect-nothing it joins
alike, says ready, waits for a line on the done fifo and then counts what
has queued (nothing may have, loopback being off), without waiting longer.
Prints its findings and exits 0 when they are right, 1 when not.
"""
import argparse
import select
import socket
import struct
import sys

IP_RECVTTL = getattr(socket, "IP_RECVTTL", 12)
IP_TTL = getattr(socket, "IP_TTL", 2)


def joined(group, port, interface):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    s.bind((group, port))
    mreq = socket.inet_aton(group) + socket.inet_aton(interface)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
    s.setsockopt(socket.IPPROTO_IP, IP_RECVTTL, 1)
    return s


def receive(s):
    data, ancillary, _, _ = s.recvmsg(4096, socket.CMSG_SPACE(4))
    ttl = None
    for level, kind, value in ancillary:
        if level == socket.IPPROTO_IP and kind == IP_TTL:
            ttl = struct.unpack("i", value[:4])[0]
    return data, ttl


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--group", required=True)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--interface", required=True)
    ap.add_argument("--ttl", type=int, required=True)
    ap.add_argument("--packets", type=int, required=True)
    ap.add_argument("--ready", required=True)
    ap.add_argument("--done")
    ap.add_argument("--expect-nothing", action="store_true")
    ap.add_argument("--limit", type=float, default=60.0, help="seconds without a datagram before giving up")
    a = ap.parse_args()

    rtp = joined(a.group, a.port, a.interface)
    rtcp = joined(a.group, a.port + 1, a.interface)
    with open(a.ready, "w") as ready:
        ready.write("ready\n")

    if a.expect_nothing:
        with open(a.done) as done:
            done.readline()
        queued = 0
        for s in (rtp, rtcp):
            s.setblocking(False)
            while True:
                try:
                    s.recv(4096)
                    queued += 1
                except BlockingIOError:
                    break
        print(f"sender's own namespace: {queued} datagrams (loopback of multicast is off: none expected)")
        return 0 if queued == 0 else 1

    problems = []
    sequences, payload_marks, markers = [], [], []
    rtcp_ttls, ttls, bye = [], set(), False
    while not bye:
        ready, _, _ = select.select([rtp, rtcp], [], [], a.limit)
        if not ready:
            problems.append(f"nothing for {a.limit} s before the BYE")
            break
        for s in ready:
            data, ttl = receive(s)
            ttls.add(ttl)
            if s is rtp:
                if len(data) < 12 or data[0] >> 6 != 2 or data[1] & 0x7F != 0:
                    problems.append("an RTP packet that is not PCMU of version 2")
                    continue
                markers.append(data[1] >> 7)
                sequences.append(struct.unpack("!H", data[2:4])[0])
                payload_marks.append(data[12] if len(data) > 12 else None)
            else:
                rtcp_ttls.append(ttl)
                at = 0
                while at + 4 <= len(data):
                    if data[at + 1] == 203:
                        bye = True
                    at += (struct.unpack("!H", data[at + 2:at + 4])[0] + 1) * 4

    if ttls != {a.ttl}:
        problems.append(f"datagrams came with TTL {sorted(ttls, key=str)}, the zone's is {a.ttl}")
    if len(sequences) != a.packets:
        problems.append(f"{len(sequences)} RTP packets, {a.packets} sent")
    in_order = all(((sequences[i] - sequences[0]) & 0xFFFF) == i for i in range(len(sequences)))
    if not in_order or payload_marks != [k & 0xFF for k in range(len(payload_marks))]:
        problems.append("packets out of order or missing")
    if markers[:1] != [1] or any(markers[1:]):
        problems.append("the marker is not on the first packet alone")
    if not rtcp_ttls:
        problems.append("no RTCP")
    print(f"receiver: {len(sequences)} RTP packets in order, {len(rtcp_ttls)} RTCP, BYE {bye}, "
          f"TTLs seen {sorted(ttls, key=str)}")
    for p in problems:
        print("receiver: " + p)
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
