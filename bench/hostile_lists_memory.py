#!/usr/bin/env python3
"""Peak memory of tarnwick-cli over hostile list and project files.

Each file is small on disk and names far more text than it holds (one long
shared string in many cells, a list past the text bound) or is simply large
(a 50 MB find text in a project, 300,000 rows). The run must refuse it or
read it within the bound; this prints each file's exit status, the process's
CPU time and peak resident memory, and exits 1 when any peak reaches 1 GB.
The long project text is searched for in a few generated documents with two
jobs, so that each worker searches for it; the other runs only open their
file (an empty folder). The child is measured by /usr/bin/time, as this
script's own memory would count in a child it forked itself.

    python3 bench/hostile_lists_memory.py build
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

LIMIT_KB = 1 << 20  # 1 GB

HEADING = ("Find What,Replace With,Search Type,Search Location body,Search Location Header,"
           "Search Location footer,Search Location Hyperlink Addresses,Search Location shape\\textboxes,"
           "Search Location builtin properties ,Search Location custom properties ,"
           "Search Location bookmark name,Search Location dropdown choices ,MatchCase,"
           "Find Whole Word Only,Inside Field Codes,Replace First Only")
FLAGS = ",Normal Search,True" + ",False" * 12

def xlsx_bomb(path, length=50_000_000, cells=80):
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    rows = "".join(f'<row r="{r}"><c t="s"><v>0</v></c></row>' for r in range(1, cells + 1))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                   f'relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<workbook {ns} xmlns:r="{rel}"><sheets><sheet name="A" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/'
                   f'package/2006/relationships"><Relationship Id="rId1" Type="{rel}/worksheet" '
                   f'Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/sharedStrings" '
                   'Target="sharedStrings.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", f"<sst {ns}><si><t>" + "a" * length + "</t></si></sst>")
        z.writestr("xl/worksheets/sheet1.xml", f"<worksheet {ns}><sheetData>{rows}</sheetData></worksheet>")

def long_csv(path, length=200_000_000):
    with open(path, "w") as f:
        f.write(HEADING + "\r\n" + "a" * length + ",b" + FLAGS + "\r\n")

def many_rows_csv(path, rows=300_000):
    with open(path, "w") as f:
        f.write(HEADING + "\r\n")
        for r in range(rows):
            f.write(f"word{r},other{r}{FLAGS}\r\n")

def bag(values):
    """A named-value bag: (name, value) with str as text, bool, int or bytes."""
    out = [b"TWPB\x01\x00", struct.pack("<I", len(values))]
    for name, value in values:
        n = name.encode()
        if isinstance(value, bool):
            out += [b"\x02", struct.pack("<I", len(n)), n, b"\x01" if value else b"\x00"]
        elif isinstance(value, int):
            out += [b"\x03", struct.pack("<I", len(n)), n, struct.pack("<i", value)]
        else:
            data = value.encode() if isinstance(value, str) else value
            out += [b"\x01" if isinstance(value, str) else b"\x04", struct.pack("<I", len(n)), n,
                    struct.pack("<I", len(data)), data]
    return b"".join(out)

def project(path, rows):
    """A project of (find, replace) rows, searched in the body, normal search."""
    records = [bag([("FindWhat", find), ("ReplaceWith", replace), ("SearchType", "Normal Search"),
                    ("Body", True)]) for find, replace in rows]
    block = bag([("IsGrid", True), ("Count", len(records))] +
                [(f"Item{i}", r) for i, r in enumerate(records, 1)])
    with open(path, "wb") as f:
        f.write(struct.pack("<HIi", 1, len(block), 0) + block)

def long_project(path, length=50_000_000):
    project(path, [("a" * length, "b")])

def many_rows_project(path, rows=300_000):
    project(path, [(f"word{r}", f"other{r}") for r in range(rows)])

def documents(folder, count=4):
    """A few small documents (a body of text each), so that every worker has a search to make."""
    body = ('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
            '<w:p><w:r><w:t>{}</w:t></w:r></w:p></w:body></w:document>')
    for i in range(count):
        with zipfile.ZipFile(os.path.join(folder, f"doc{i}.docx"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                       'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                       'package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
                       '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                       'officedocument.wordprocessingml.document.main+xml"/></Types>')
            z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                       'relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                       'officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
                       '</Relationships>')
            z.writestr("word/document.xml", body.format(f"apple pie {i} " * 200))

def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    cli = os.path.join(build, "tarnwick-cli")
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "empty")
        os.mkdir(empty)
        docs = os.path.join(tmp, "docs")
        os.mkdir(docs)
        documents(docs)
        cases = [("shared-string bomb .xlsx", "bomb.xlsx", xlsx_bomb, "--list", empty),
                 ("200 MB find text .csv", "long.csv", long_csv, "--list", empty),
                 ("300,000 rows .csv", "rows.csv", many_rows_csv, "--list", empty),
                 ("50 MB find text .mfs", "long.mfs", long_project, "--project", docs),
                 ("300,000 rows .mfs", "rows.mfs", many_rows_project, "--project", empty)]
        for title, name, make, option, folder in cases:
            path = os.path.join(tmp, name)
            make(path)
            measured = os.path.join(tmp, "time.txt")
            run = subprocess.run(["/usr/bin/time", "-o", measured, "-f", "%M %U %S", cli, "--no-progress",
                                  "--search-only", "--jobs", "2", option, path, "--folder", folder],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            with open(measured) as f:
                fields = f.read().split()[-3:]
            peak = int(fields[0])  # KB
            cpu = float(fields[1]) + float(fields[2])
            size = os.path.getsize(path)
            print(f"{title:28} {size / 1e6:9.2f} MB on disk  exit {run.returncode}  cpu {cpu:6.2f} s"
                  f"  peak {peak / 1024:7.1f} MB"
                  f"  {run.stderr.strip().splitlines()[-1] if run.stderr.strip() else ''}")
            failed |= peak >= LIMIT_KB
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
