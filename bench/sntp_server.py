#!/usr/bin/env python3
"""A time server for benchmarks on 127.0.0.1: answers SNTP requests with this
machine's clock moved on by OFFSET seconds. Prints its port, then serves
until killed.

Usage: sntp_server.py OFFSET_SECONDS [PORT]   (port 0: any free one)
"""
import socket
import struct
import sys
import time

NTP_FROM_UNIX = 2208988800


def ntp(seconds):
    whole = int(seconds)
    return ((whole + NTP_FROM_UNIX) << 32) | int((seconds - whole) * (1 << 32))


def main():
    offset = float(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", port))
    print(server.getsockname()[1], flush=True)
    while True:
        request, client = server.recvfrom(512)
        received = time.time() + offset
        if len(request) < 48:
            continue
        header = struct.pack("!BBbb", 0x24, 2, 0, -20) + bytes(8) + b"LOCL"
        reply = header + bytes(8) + request[40:48] + struct.pack("!QQ", ntp(received), ntp(time.time() + offset))
        server.sendto(reply, client)


if __name__ == "__main__":
    main()
