# Prints every row of the first sheet of an .xls workbook, cells joined by "|", read by xlrd.
import sys

import xlrd

sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in range(sheet.nrows):
    print("|".join(str(v) for v in sheet.row_values(r)))
