"""Reads a spreadsheet book with openpyxl, a reader that is not its writer,
and prints every cell as a line: sheet, row, column (from 1) and the value
(a number in its shortest exact form, a text as it is, nothing for an empty
cell), tab-separated; then the chart's type and data ranges as `chart` lines.
"""
import sys
import zipfile

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                text = ""
            elif isinstance(value, (int, float)) and not isinstance(value, bool):
                text = repr(float(value))
            else:
                text = str(value)
            print(f"{sheet.title}\t{cell.row}\t{cell.column}\t{text}")
print("sheets\t" + "\t".join(book.sheetnames))
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in sorted(archive.namelist()):
        if name.startswith("xl/charts/chart"):
            xml = archive.read(name).decode("utf-8")
            kind = "scatter" if "<c:scatterChart>" in xml else "other"
            refs = [part.split("</c:f>")[0] for part in xml.split("<c:f>")[1:]]
            print("chart\t" + kind + "\t" + "\t".join(refs))
