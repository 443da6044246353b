#!/usr/bin/python3
"""Reads every comma report of tests/data/reports with Python's csv module
and every HTML report with html.parser: the comma rows have their cell
counts, and the part or item tables of both equal each other cell for cell
(HTML shows '-' for a missing attribute, the comma style an empty cell).

With --chromium SHOTDIR the HTML is what headless Chromium made of each
report (its dumped DOM), whose tables must also equal the file's own, and a
screenshot of each report goes to SHOTDIR. Exits 77 (skipped) when no
chromium is installed."""
import concurrent.futures
import csv
import html.parser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

DATA = pathlib.Path(sys.argv[1]).resolve()
SHOTS = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 and sys.argv[2] == "--chromium" else None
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


def tables(text):
    parser = Tables()
    parser.feed(text)
    return parser.done


def browse(chromium, page):
    """The DOM Chromium builds from page; a screenshot of it into SHOTS."""
    with tempfile.TemporaryDirectory() as profile:
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={profile}", "--window-size=1000,700",
                f"--screenshot={SHOTS / (page.name + '.png')}", "--dump-dom", page.as_uri()]
        if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
            args.insert(2, "--no-sandbox")
        run = subprocess.run(args, capture_output=True, timeout=120)
    if run.returncode != 0 or b"<table" not in run.stdout:
        failures.append(f"{page.name}: chromium status {run.returncode}: "
                        + run.stderr.decode(errors="replace")[-2000:])
        return ""
    return run.stdout.decode("utf-8")


pages = {}  # report file -> the HTML text read
html_files = sorted(DATA.glob("*.html")) + sorted(DATA.glob("*.htm"))
if SHOTS:
    chromium = shutil.which("chromium")
    if not chromium:
        print("chromium is not installed")
        sys.exit(77)
    SHOTS.mkdir(parents=True, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        doms = dict(zip(html_files, pool.map(lambda p: browse(chromium, p), html_files)))
    for page, dom in doms.items():
        # Compared as a reader sees them: blanks and line ends run together.
        seen = lambda text: [[[" ".join(c.split()) for c in r] for r in t] for t in tables(text)]
        raw = seen(page.read_bytes().decode("cp1252"))
        shown = seen(dom)
        check(page.name, len(shown) == len(raw), f"{len(shown)} tables shown, {len(raw)} written")
        for t, (s, r) in enumerate(zip(shown, raw)):
            check(page.name, len(s) == len(r), f"table {t}: {len(s)} rows shown, {len(r)} written")
            for k, (sr, rr) in enumerate(zip(s, r)):
                check(page.name, sr == rr, f"table {t} row {k}: shown {sr}, written {rr}")
        pages[page] = dom
else:
    pages = {page: page.read_bytes().decode("cp1252") for page in html_files}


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
    if page not in pages:
        continue
    # The part or item table: the one whose first row is the comma header.
    found = [t for t in tables(pages[page]) if t and t[0] == header]
    check(comma.name, bool(found), "no HTML table with the comma header")
    if not found:
        continue
    html_rows = found[0][1:]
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
texts = [c for t in tables(pages[DATA / "edge_bom_refdes_first.html"]) for r in t for c in r]
check("edge_bom_refdes_first.html", '<b>&"x"' in texts, "the attribute <b>&\"x\" does not show as text")

for f in failures:
    print(f)
print(f"{len(pages)} HTML reports checked" + (" in chromium" if SHOTS else ""))
sys.exit(1 if failures else 0)
