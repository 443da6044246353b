#!/usr/bin/python3
"""Reads every comma report of tests/data/reports with Python's csv module
and every HTML report with html.parser: the comma rows have their cell
counts, and the part or item tables of both equal each other cell for cell
(HTML shows '-' for a missing attribute, the comma style an empty cell)."""
import csv
import html.parser
import pathlib
import sys

DATA = pathlib.Path(sys.argv[1])
failures = []


class Tables(html.parser.HTMLParser):
    """The cells of every innermost table, row by row, as text."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []  # [rows] per open table
        self.done = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.stack.append([[]])
        elif tag == "tr" and self.stack:
            self.stack[-1].append([])
        elif tag == "td" and self.stack:
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None and self.stack:
            self.stack[-1][-1].append("".join(self.cell).strip())
            self.cell = None
        elif tag == "table" and self.stack:
            rows = [r for r in self.stack.pop() if r]
            self.done.append(rows)

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def check(name, ok, what):
    if not ok:
        failures.append(f"{name}: {what}")


for comma in sorted(DATA.glob("*.comma")) + sorted(DATA.glob("*.cRef")) + sorted(DATA.glob("*.cbom")):
    text = comma.read_bytes().decode("cp1252")
    rows = list(csv.reader(text.splitlines()))
    if comma.suffix == ".comma" and "pins" in comma.name:
        for row in rows:
            if row and row[0] == "Name":
                check(comma.name, len(row) == 8, f"a Name row of {len(row)} cells")
        continue
    header = rows[1]
    width = len(header)
    body = []
    for row in rows[2:]:
        if row == ["SIGNALS"]:
            break
        body.append(row)
    body = body[:-1] if body and len(body[-1]) == 1 and width != 1 else body
    for row in body:
        check(comma.name, len(row) == width, f"row {row} has not {width} cells")
    page = comma.with_suffix(".html")
    if not page.exists():
        continue
    parser = Tables()
    parser.feed(page.read_bytes().decode("cp1252"))
    # The part or item table: the one whose first row is the comma header.
    tables = [t for t in parser.done if t and t[0] == header]
    check(comma.name, bool(tables), "no HTML table with the comma header")
    if not tables:
        continue
    html_rows = tables[0][1:]
    check(comma.name, len(html_rows) == len(body), f"{len(html_rows)} HTML rows, {len(body)} comma rows")
    for h, c in zip(html_rows, body):
        for k, (hc, cc) in enumerate(zip(h, c)):
            key = header[k]
            if key == "Refdes" and "bom" in comma.name:
                hc = "".join(hc.split())
            check(comma.name, hc == cc or (hc == "-" and cc == ""), f"cell {key}: HTML {hc!r}, comma {cc!r}")

# A value holding a double quote reads back whole, and markup shows as text.
cells = [c for r in csv.reader((DATA / "edge_bom.comma").read_text("cp1252").splitlines()) for c in r]
check("edge_bom.comma", '1"5' in cells, "the value 1\"5 does not read back")
parser = Tables()
parser.feed((DATA / "edge_bom_refdes_first.html").read_text("cp1252"))
texts = [c for t in parser.done for r in t for c in r]
check("edge_bom_refdes_first.html", '<b>&"x"' in texts, "the attribute <b>&\"x\" does not show as text")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
