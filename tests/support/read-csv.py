#!/usr/bin/python3
"""Reads a CSV file the way a spreadsheet import does (utf-8-sig: the byte-order mark is the
encoding's, not part of the first field) with Python's own csv module and prints its rows as a
JSON array of arrays. Exits 1 when the file has no byte-order mark or is not UTF-8."""

import csv
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
if not raw.startswith(b"\xef\xbb\xbf"):
    sys.exit("no byte-order mark")
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
json.dump(rows, sys.stdout, ensure_ascii=False)
