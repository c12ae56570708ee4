#!/usr/bin/env python3
"""Prints an XML file as Python's own parser reads it: one line per element, in document order,
with its depth, name, attributes in document order and its stripped text."""
import sys
import xml.etree.ElementTree as ET


def dump(element, depth):
    attributes = " ".join(f'{name}="{value}"' for name, value in element.attrib.items())
    text = (element.text or "").strip()
    print(f"{'  ' * depth}{element.tag} [{attributes}] {text}".rstrip())
    for child in element:
        dump(child, depth + 1)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if not data.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'):
        sys.exit("no UTF-8 declaration")
    dump(ET.fromstring(data), 0)
