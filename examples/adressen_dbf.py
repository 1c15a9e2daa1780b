#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes ADRESSEN.DBF (dBASE III, DOS code page 850) from the rows of adressen.sql.

Run in this folder: python3 adressen_dbf.py
"""
import datetime
import re
import struct

FIELDS = [("ANREDE", 10), ("VORNAME", 12), ("NAME", 24), ("STRASSE", 24), ("PLZ", 5), ("ORT", 16)]


def rows():
    text = open("adressen.sql", encoding="utf-8").read()
    for line in text.splitlines():
        line = line.strip()
        if not line.startswith("("):
            continue
        cells = re.findall(r"'(?:[^']|'')*'|NULL", line)
        yield [None if c == "NULL" else c[1:-1].replace("''", "'") for c in cells]


def main():
    records = list(rows())
    record_len = 1 + sum(n for _, n in FIELDS)
    header_len = 32 + 32 * len(FIELDS) + 1
    today = datetime.date.today()
    out = bytearray()
    out += struct.pack("<BBBBIHH", 0x03, today.year - 1900, today.month, today.day,
                       len(records), header_len, record_len)
    out += bytes(17) + bytes([0x02]) + bytes(2)  # language byte 0x02: code page 850
    for name, size in FIELDS:
        out += name.encode("ascii").ljust(11, b"\0") + b"C" + bytes(4) + bytes([size, 0]) + bytes(14)
    out += b"\r"
    for rec in records:
        out += b" "
        for (name, size), value in zip(FIELDS, rec):
            out += (value or "").encode("cp850")[:size].ljust(size, b" ")
    out += b"\x1a"
    open("ADRESSEN.DBF", "wb").write(out)


if __name__ == "__main__":
    main()
