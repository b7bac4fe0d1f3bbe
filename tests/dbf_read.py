"""Prints a dBase table as dbfread reads it, one item per line, fields
separated by tabs: "fields" and the field names, then "record" and the
values of each record (dates as YYYY-MM-DD, empty numbers as "-"), then
"count" and the number of records. Exit status 3 when dbfread is missing."""
import sys

try:
    import dbfread
except ImportError:
    sys.exit(3)


def text(value):
    if value is None:
        return "-"
    return str(value).replace("\t", " ").replace("\r", " ").replace("\n", " ")


table = dbfread.DBF(sys.argv[1], load=True)
print("\t".join(["fields"] + table.field_names))
for record in table.records:
    print("\t".join(["record"] + [text(record[name]) for name in table.field_names]))
print("count\t%d" % len(table.records))
