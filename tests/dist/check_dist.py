#!/usr/bin/env python3
"""Checks the release files a user downloads: qom.exe and its zip.

Usage: check_dist.py --objdump OBJDUMP --version 1.0.01 --icon-header app_resources_win.h qom.exe qom.zip

qom.exe must be a 32-bit GUI program that imports only DLLs every Windows
has (no MinGW runtime DLL beside it), carry no debug information, stay under
1 MB, and hold its manifest, its version and the icon the window class
loads. The zip must hold exactly that qom.exe, the instructions in GBK and
the task table's template, a GBK CSV file of a school day's eight bells.
Every fault found is printed; the exit status is 1 if there was one.
"""
import argparse
import re
import struct
import subprocess
import sys
import zipfile

SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msacm32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "uxtheme.dll", "winmm.dll", "ws2_32.dll",
}
RUNTIME_DLL = re.compile(r"^(libstdc\+\+|libgcc_s|libwinpthread)", re.I)
MAX_SIZE = 1024 * 1024
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
USAGE_NAME = "使用说明.txt"
TEMPLATE_NAME = "任务表模板.csv"
TEMPLATE_HEADER = "启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期"
TEMPLATE_BELLS = 8

faults = []


def fault(text):
    faults.append(text)


def objdump(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def check_headers(tool, exe):
    headers = objdump(tool, "-p", exe)
    if "file format pei-i386" not in headers:
        fault("not a 32-bit PE file")
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M):
        fault("not a GUI program (subsystem 2)")
    dlls = [d.strip() for d in re.findall(r"DLL Name:\s*(\S+)", headers)]
    if not dlls:
        fault("no imported DLLs found")
    for dll in dlls:
        if RUNTIME_DLL.match(dll):
            fault(f"imports the runtime DLL {dll}: it must be linked statically")
        elif dll.lower() not in SYSTEM_DLLS:
            fault(f"imports {dll}, which is not one of Windows' own DLLs")
    sections = objdump(tool, "-h", exe)
    debug = sorted(set(re.findall(r"\s(\.debug\w*)\s", sections)))
    if debug:
        fault("carries debug information: " + " ".join(debug))


class Resources:
    """The resource tree of a PE file: (type, name) -> data of the first language."""

    def __init__(self, image):
        self.image = image
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        if image[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        section_count, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", image, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            size, address, raw_size, raw_at = struct.unpack_from("<8xIIII", image, table + 40 * i)
            self.sections.append((address, max(size, raw_size), raw_at))
        self.entries = {}
        if self.rva:
            base = self.offset(self.rva)
            for type_id, type_at in self.directory(base, base):
                for name_id, name_at in self.directory(base, type_at):
                    languages = self.directory(base, name_at)
                    if languages:
                        data_rva, data_size = struct.unpack_from("<II", image, languages[0][1])
                        at = self.offset(data_rva)
                        self.entries[(type_id, name_id)] = image[at:at + data_size]

    def offset(self, rva):
        for address, size, raw_at in self.sections:
            if address <= rva < address + size:
                return raw_at + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def directory(self, base, at):
        named, numbered = struct.unpack_from("<12xHH", self.image, at)
        entries = []
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.image, at + 16 + 8 * i)
            entries.append((name if not name & 0x80000000 else None, base + (target & 0x7FFFFFFF)))
        return entries

    def of_type(self, type_id):
        return {name: data for (t, name), data in self.entries.items() if t == type_id}


def version_strings(data):
    """The StringFileInfo values of a VS_VERSIONINFO block."""
    text = data.decode("utf-16-le", "replace")
    values = {}
    for key in ("FileDescription", "FileVersion", "ProductName", "ProductVersion"):
        match = re.search(key + r"\x00+([^\x00]*)\x00", text)
        if match:
            values[key] = match.group(1)
    return values


def check_resources(exe, version, icon_id):
    resources = Resources(open(exe, "rb").read())
    manifest = resources.of_type(RT_MANIFEST).get(1)
    if manifest is None:
        fault("no manifest (RT_MANIFEST 1)")
    elif b'requireAdministrator' not in manifest or b"Microsoft.Windows.Common-Controls" not in manifest:
        fault("the manifest asks neither for administrator rights nor common controls 6")

    info = resources.of_type(RT_VERSION).get(1)
    if info is None:
        fault("no version resource")
    else:
        values = version_strings(info)
        for key in ("FileVersion", "ProductVersion"):
            if values.get(key) != version:
                fault(f"version resource: {key} is {values.get(key)!r}, not {version!r}")
        for key in ("FileDescription", "ProductName"):
            if not values.get(key):
                fault(f"version resource: no {key}")

    group = resources.of_type(RT_GROUP_ICON).get(icon_id)
    if group is None:
        fault(f"no icon group {icon_id}, the icon the window class loads")
        return
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = set()
    icons = resources.of_type(RT_ICON)
    for i in range(count):
        width, _, _, _, _, bits, _, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes.add(width or 256)
        if image_id not in icons:
            fault(f"icon group {icon_id} names image {image_id}, which is missing")
    if not {16, 32, 48} <= sizes:
        fault(f"the icon has the sizes {sorted(sizes)}, not 16, 32 and 48")


def check_zip(zip_path, exe_bytes):
    try:
        archive = zipfile.ZipFile(zip_path)
    except (OSError, zipfile.BadZipFile) as error:
        fault(f"the zip cannot be read: {error}")
        return
    with archive:
        members = {}
        for info in archive.infolist():
            raw = info.orig_filename.encode("cp437") if not info.flag_bits & 0x800 else None
            members[raw.decode("gbk") if raw else info.filename] = info
        if set(members) != {"qom.exe", USAGE_NAME, TEMPLATE_NAME}:
            fault(f"the zip holds {sorted(members)}, not qom.exe, {USAGE_NAME} and {TEMPLATE_NAME} (names in GBK)")
            return
        check_template(archive.read(members[TEMPLATE_NAME]))
        if archive.read(members["qom.exe"]) != exe_bytes:
            fault("the zip's qom.exe is not the release qom.exe")
        usage = archive.read(members[USAGE_NAME])
        try:
            text = usage.decode("gbk")
        except UnicodeDecodeError:
            fault(f"{USAGE_NAME} is not GBK")
            return
        if "\n" in text.replace("\r\n", ""):
            fault(f"{USAGE_NAME} has lines not ended by CR LF")
        # Every data file is named, and the whole folder is what to back up.
        for word in ("qom.exe", "QOMdata", "开机启动", "qomin2.ebb", "qomin3.ini", "qomin4.ini", "qomcal.ini",
                     "qomin.ini", "sound\\", "log\\", "备份整个 QOMdata 文件夹"):
            if word not in text:
                fault(f"{USAGE_NAME} does not mention {word}")


def check_template(data):
    """The header the import reads, then eight bells a school day rings."""
    try:
        text = data.decode("gbk")
    except UnicodeDecodeError:
        fault(f"{TEMPLATE_NAME} is not GBK")
        return
    if "\n" in text.replace("\r\n", ""):
        fault(f"{TEMPLATE_NAME} has lines not ended by CR LF")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0] != TEMPLATE_HEADER:
        fault(f"{TEMPLATE_NAME} does not start with the header {TEMPLATE_HEADER}")
        return
    bells = [line.split(",") for line in lines[1:]]
    if len(bells) != TEMPLATE_BELLS:
        fault(f"{TEMPLATE_NAME} holds {len(bells)} bells, not {TEMPLATE_BELLS}")
    for number, fields in enumerate(bells, start=2):
        if len(fields) != len(TEMPLATE_HEADER.split(",")):
            fault(f"{TEMPLATE_NAME} line {number} has {len(fields)} fields")
            continue
        for time_text in fields[2:4]:
            if not re.fullmatch(r"([01]?\d|2[0-3]):[0-5]?\d", time_text):
                fault(f"{TEMPLATE_NAME} line {number}: {time_text!r} is no time")
        if fields[0] != "是" or not fields[5].lower().endswith(".mp3") or not re.fullmatch(r"[1-7]+", fields[7]):
            fault(f"{TEMPLATE_NAME} line {number} is not an enabled weekday bell with its music")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--icon-header", required=True)
    parser.add_argument("exe")
    parser.add_argument("zip")
    args = parser.parse_args()

    header = open(args.icon_header, encoding="utf-8").read()
    icon_id = int(re.search(r"#define\s+QOM_APP_ICON\s+(\d+)", header).group(1))
    exe_bytes = open(args.exe, "rb").read()
    if len(exe_bytes) >= MAX_SIZE:
        fault(f"qom.exe is {len(exe_bytes)} bytes, not under {MAX_SIZE}")
    check_headers(args.objdump, args.exe)
    try:
        check_resources(args.exe, args.version, icon_id)
    except (ValueError, struct.error) as error:
        fault(f"the resources cannot be read: {error}")
    check_zip(args.zip, exe_bytes)

    for text in faults:
        print("dist: " + text)
    if faults:
        return 1
    print(f"dist: {args.exe} ({len(exe_bytes)} bytes) and {args.zip} are as a user gets them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
