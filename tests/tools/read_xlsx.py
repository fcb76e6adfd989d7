"""Prints, as JSON, what openpyxl reads from a workbook: its sheets, the first
sheet's frozen cell, autofilter range, which header cells are bold, and every
row as cells [type, value] (dates also with their display format), null for
an empty cell."""
import json
import re
import sys

import openpyxl


# Excel reads "_xHHHH_" in a text as the UTF-16 unit HHHH, left to right;
# openpyxl leaves texts written in the sheet itself as they are in the file.
SEQUENCE = re.compile('_x([0-9A-Fa-f]{4})_')


def cell(c):
    if c.value is None:
        return None
    if c.data_type == 'd':
        return ['d', c.value.isoformat(), c.number_format]
    if c.data_type == 's':
        return ['s', SEQUENCE.sub(lambda m: chr(int(m.group(1), 16)), c.value)]
    return [c.data_type, c.value]


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print(json.dumps({
    'sheets': book.sheetnames,
    'frozen': sheet.freeze_panes,
    'filter': sheet.auto_filter.ref,
    'bold': [bool(c.font.b) for c in sheet[1]],
    'rows': [[cell(c) for c in row] for row in sheet.iter_rows()],
}, ensure_ascii=False))
