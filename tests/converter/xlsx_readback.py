#!/usr/bin/env python3
"""Reads a workbook with openpyxl and prints what the export tests check, one line per item.

  sheets<TAB>name<TAB>name...
  width<TAB>sheet!column<TAB>width
  cell<TAB>sheet!A1<TAB>type<TAB>value<TAB>number format<TAB>bold<TAB>fill<TAB>alignment

type is openpyxl's data type (s text, n number, d date, f formula); a date value is printed as
yyyy-mm-dd; fill is the solid fill's RGB or "-"; bold is 0 or 1.
"""
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    print("sheets\t" + "\t".join(book.sheetnames))
    for sheet in book.worksheets:
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.width:
                print(f"width\t{sheet.title}!{letter}\t{dimension.width:g}")
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None and cell.fill.fill_type is None and not cell.has_style:
                    continue
                value = cell.value
                if cell.is_date and value is not None:
                    value = value.strftime("%Y-%m-%d")
                elif value is None:
                    value = ""
                else:
                    value = repr(value) if isinstance(value, float) else str(value)
                fill = cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else "-"
                align = cell.alignment.horizontal or "-"
                bold = 1 if cell.font.b else 0
                print(f"cell\t{sheet.title}!{cell.coordinate}\t{cell.data_type}\t{value}\t"
                      f"{cell.number_format}\t{bold}\t{fill}\t{align}")


if __name__ == "__main__":
    main(sys.argv[1])
