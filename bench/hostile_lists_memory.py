#!/usr/bin/env python3
"""Peak memory of tarnwick-cli over hostile list files.

Each file is small on disk and names far more text than it holds (one long
shared string in many cells, a list past the text bound) or is simply large.
The run must refuse it or read it within the bound; this prints each file's
exit status and the process's peak resident memory, and exits 1 when any
peak reaches 1 GB.

    python3 bench/hostile_lists_memory.py build
"""
import os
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

def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    cli = os.path.join(build, "tarnwick-cli")
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        docs = os.path.join(tmp, "docs")
        os.mkdir(docs)
        cases = [("shared-string bomb .xlsx", "bomb.xlsx", xlsx_bomb),
                 ("200 MB find text .csv", "long.csv", long_csv),
                 ("300,000 rows .csv", "rows.csv", many_rows_csv)]
        for title, name, make in cases:
            path = os.path.join(tmp, name)
            make(path)
            proc = subprocess.Popen([cli, "--no-progress", "--search-only", "--list", path, "--folder", docs],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            err = proc.stderr.read()
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            run = subprocess.CompletedProcess(proc.args, proc.returncode, None, err)
            peak = usage.ru_maxrss  # KB, this child alone
            size = os.path.getsize(path)
            print(f"{title:28} {size / 1e6:9.2f} MB on disk  exit {run.returncode}  peak {peak / 1024:7.1f} MB"
                  f"  {run.stderr.strip().splitlines()[-1] if run.stderr.strip() else ''}")
            failed |= peak >= LIMIT_KB
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
