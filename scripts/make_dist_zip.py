#!/usr/bin/env python3
"""Packs the release zip: qom.exe, the instructions, 使用说明.txt, and the
template of a task table, 任务表模板.csv.

Usage: make_dist_zip.py OUTPUT.zip qom.exe usage.txt template.csv

usage.txt is UTF-8 in the source tree; in the zip it is GBK with CR LF, as
Notepad on a Chinese Windows reads it; so is the template, as a spreadsheet
on a Chinese Windows reads a CSV file and as "导入任务表" takes it. Their names is stored in GBK as well,
the way the zip tools and Explorer of a Chinese Windows read names without
the UTF-8 flag, plus the Info-ZIP Unicode path field with the UTF-8 name for
tools that look for it. Times come from the input files, so the same inputs
give the same zip.
"""
import os
import struct
import sys
import time
import zipfile
import zlib

USAGE_NAME = "使用说明.txt"
TEMPLATE_NAME = "任务表模板.csv"


class GbkNamedInfo(zipfile.ZipInfo):
    """A member whose name is written in GBK, without the UTF-8 flag."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("gbk"), self.flag_bits


def member(name, source_path, data):
    stamp = time.localtime(os.stat(source_path).st_mtime)[:6]
    info = GbkNamedInfo(name, date_time=max(stamp, (1980, 1, 1, 0, 0, 0)))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS: Windows tools then take the name as the OEM code page
    info.external_attr = 0x20  # archive bit
    encoded = name.encode("gbk")
    if encoded != name.encode("ascii", "replace"):
        unicode_path = struct.pack("<BI", 1, zlib.crc32(encoded)) + name.encode("utf-8")
        info.extra = struct.pack("<HH", 0x7075, len(unicode_path)) + unicode_path
    return info, data


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: make_dist_zip.py OUTPUT.zip qom.exe usage.txt template.csv")
    out_path, exe_path, usage_path, template_path = sys.argv[1:]
    with open(exe_path, "rb") as f:
        exe = f.read()
    with open(usage_path, encoding="utf-8") as f:
        usage = f.read().replace("\r\n", "\n").replace("\n", "\r\n").encode("gbk")
    with open(template_path, encoding="utf-8") as f:
        template = f.read().replace("\r\n", "\n").replace("\n", "\r\n").encode("gbk")
    members = [member("qom.exe", exe_path, exe), member(USAGE_NAME, usage_path, usage),
               member(TEMPLATE_NAME, template_path, template)]
    temporary = out_path + ".tmp"
    with zipfile.ZipFile(temporary, "w") as archive:
        for info, data in members:
            archive.writestr(info, data)
    os.replace(temporary, out_path)


if __name__ == "__main__":
    main()
