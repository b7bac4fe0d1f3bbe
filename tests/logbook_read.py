#!/usr/bin/python3
# Reads a log of ADIF fields the program wrote (ADX, JSON, CSV or TSV) with
# Python's own readers (xml.etree, json, csv) and prints its records for the
# tests: for ADX and JSON a line "header<TAB>name:type<TAB>value" for each
# field of the header, a line "record" before each record's fields,
# "field<TAB>name<TAB>value" for each field (names, types and values in
# hexadecimal UTF-8), then "count N".
import csv
import json
import sys
import xml.etree.ElementTree as ElementTree


def adx_records(path):
    root = ElementTree.parse(path).getroot()
    for record in root.find("RECORDS").findall("RECORD"):
        fields = []
        for f in record:
            if f.tag == "APP":
                name = "APP_" + f.get("PROGRAMID")
                if f.get("FIELDNAME") is not None:
                    name += "_" + f.get("FIELDNAME")
            elif f.tag == "USERDEF":
                name = f.get("FIELDNAME")
            else:
                name = f.tag
            fields.append((name, f.text or ""))
        yield fields


def adx_header(path):
    # ADIF's XML header: USERDEF FIELDID, TYPE and ENUM or RANGE; APP
    # PROGRAMID, FIELDNAME and TYPE; the other elements by their tags.
    fields = []
    for f in ElementTree.parse(path).getroot().find("HEADER"):
        if f.tag == "USERDEF":
            value = f.text or ""
            values = f.get("ENUM") if f.get("ENUM") is not None else f.get("RANGE")
            if values is not None:
                value += "," + values
            fields.append(("USERDEF" + f.get("FIELDID"), f.get("TYPE") or "", value))
        elif f.tag == "APP":
            fields.append(("APP_%s_%s" % (f.get("PROGRAMID"), f.get("FIELDNAME")), f.get("TYPE") or "", f.text or ""))
        else:
            fields.append((f.tag, "", f.text or ""))
    return fields


def json_header(path):
    with open(path, encoding="utf-8") as f:
        log = json.load(f, object_pairs_hook=lambda pairs: pairs)
    fields = []
    for key, value in dict(log)["HEADER"]:
        name, _, kind = key.partition(":")
        fields.append((name, kind, value))
    return fields


def json_records(path):
    with open(path, encoding="utf-8") as f:
        log = json.load(f, object_pairs_hook=lambda pairs: pairs)
    records = dict(log)["RECORDS"]
    for record in records:
        yield list(record)


def tsv_value(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "tnr\\":
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def table_records(path, delimiter):
    with open(path, encoding="utf-8", newline="") as f:
        if delimiter == ",":
            rows = csv.reader(f)
        else:
            rows = csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
        heading = next(rows)
        for row in rows:
            if delimiter == "\t":
                row = [tsv_value(cell) for cell in row]
            yield [(heading[i], cell) for i, cell in enumerate(row) if cell != ""]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {"adx": adx_records, "json": json_records,
               "csv": lambda p: table_records(p, ","), "tsv": lambda p: table_records(p, "\t")}
    headers = {"adx": adx_header, "json": json_header}
    if kind in headers:
        for name, type_, value in headers[kind](path):
            print("header\t%s\t%s" % ((name + ":" + type_).encode("utf-8").hex(), value.encode("utf-8").hex()))
    count = 0
    for fields in readers[kind](path):
        print("record")
        for name, value in fields:
            print("field\t%s\t%s" % (name.encode("utf-8").hex(), value.encode("utf-8").hex()))
        count += 1
    print("count %d" % count)


main()
