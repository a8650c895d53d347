#!/usr/bin/python3
"""Writes the benchmarks' corpus of realistic Word documents.

usage: make_corpus.py FOLDER [COUNT] [--subfolders N] [--pages MIN-MAX]

COUNT documents (default 300), in FOLDER itself or spread over N
subfolders (the batch benchmark scans with --subfolders). Each document runs
MIN to MAX pages (default 2-40), with a header and a footer, headings,
tables, text split across runs with and without formatting changes,
spelling marks and bookmarks inside words, hyperlink text and content
controls; the words the benchmark rows look for occur at random places.
Seeded, so the same corpus comes out every time.
"""
import argparse
import os
import random

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

WORDS = ("the order delivery invoice customer quarterly report meeting supplier warehouse shipment "
         "contract price budget review project schedule team manager office product service quality "
         "payment account balance region market sales growth plan agreement partner update summary "
         "analysis target forecast revenue cost margin").split()
ROWS = ["Contoso", "delivery date", "Northwind"]


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
    if rng.random() < 0.3:
        words.insert(rng.randint(0, len(words)), rng.choice(ROWS))
    text = " ".join(words)
    return text[0].upper() + text[1:] + "."


def split_word_run(paragraph, word, rng, bookmark_id):
    """A word split over two runs with a spelling mark or a bookmark between the halves."""
    cut = rng.randint(1, len(word) - 1)
    p = paragraph._p
    first = paragraph.add_run(word[:cut])
    if rng.random() < 0.5:
        mark = OxmlElement("w:proofErr")
        mark.set(qn("w:type"), "spellStart")
        p.append(mark)
    else:
        start = OxmlElement("w:bookmarkStart")
        start.set(qn("w:id"), str(bookmark_id))
        start.set(qn("w:name"), "bm%d" % bookmark_id)
        p.append(start)
        end = OxmlElement("w:bookmarkEnd")
        end.set(qn("w:id"), str(bookmark_id))
        p.append(end)
    second = paragraph.add_run(word[cut:])
    if rng.random() < 0.3:
        second.bold = True
    return first


def hyperlink(paragraph, text, url):
    part = paragraph.part
    rid = part.relate_to(url, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                         is_external=True)
    link = OxmlElement("w:hyperlink")
    link.set(qn("r:id"), rid)
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    link.append(run)
    paragraph._p.append(link)


def content_control(paragraph, text, ident):
    sdt = OxmlElement("w:sdt")
    pr = OxmlElement("w:sdtPr")
    tag = OxmlElement("w:id")
    tag.set(qn("w:val"), str(ident))
    pr.append(tag)
    sdt.append(pr)
    content = OxmlElement("w:sdtContent")
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    content.append(run)
    sdt.append(content)
    paragraph._p.append(sdt)


def paragraph(doc, rng, ids):
    p = doc.add_paragraph()
    for _ in range(rng.randint(2, 6)):
        s = sentence(rng) + " "
        r = rng.random()
        if r < 0.15:
            words = s.split(" ")
            i = rng.randrange(len(words))
            p.add_run(" ".join(words[:i]) + " ")
            ids[0] += 1
            split_word_run(p, words[i] if len(words[i]) > 1 else "order", rng, ids[0])
            p.add_run(" " + " ".join(words[i + 1:]))
        elif r < 0.35:
            half = len(s) // 2
            p.add_run(s[:half])
            run = p.add_run(s[half:])
            run.italic = rng.random() < 0.5
        elif r < 0.42:
            p.add_run(s)
            hyperlink(p, rng.choice(ROWS) + " site", "https://example.com/%d" % rng.randint(1, 999))
            p.add_run(" ")
        elif r < 0.48:
            p.add_run(s)
            ids[0] += 1
            content_control(p, rng.choice(ROWS), ids[0])
            p.add_run(" ")
        else:
            p.add_run(s)


def make(path, rng, pages_range):
    doc = docx.Document()
    section = doc.sections[0]
    section.header.paragraphs[0].text = "Contoso quarterly report - " + rng.choice(WORDS)
    section.footer.paragraphs[0].text = "Northwind confidential - page footer"
    ids = [0]
    pages = rng.randint(*pages_range)
    for page in range(pages):
        doc.add_heading(sentence(rng)[:40], level=rng.randint(1, 2))
        for _ in range(rng.randint(3, 6)):
            paragraph(doc, rng, ids)
        if rng.random() < 0.35:
            rows, cols = rng.randint(2, 6), rng.randint(2, 4)
            table = doc.add_table(rows=rows, cols=cols)
            for row in table.rows:
                for cell in row.cells:
                    cell.text = " ".join(rng.choice(WORDS + ROWS) for _ in range(rng.randint(1, 5)))
    doc.save(path)


def page_range(text):
    low, _, high = text.partition("-")
    try:
        pages = (int(low), int(high or low))
    except ValueError:
        raise argparse.ArgumentTypeError("MIN-MAX expected, not %r" % text)
    if not 1 <= pages[0] <= pages[1]:
        raise argparse.ArgumentTypeError("pages from 1 upwards, MIN not above MAX: %r" % text)
    return pages


def main():
    parser = argparse.ArgumentParser(description="Writes the benchmarks' corpus of Word documents.")
    parser.add_argument("folder")
    parser.add_argument("count", nargs="?", type=int, default=300)
    parser.add_argument("--subfolders", type=int, default=0, metavar="N",
                        help="spread the documents over N subfolders (default: all in FOLDER)")
    parser.add_argument("--pages", type=page_range, default=(2, 40), metavar="MIN-MAX",
                        help="pages of each document (default 2-40)")
    options = parser.parse_args()
    rng = random.Random(20261216)
    for i in range(options.count):
        folder = options.folder
        if options.subfolders > 0:
            folder = os.path.join(folder, "dept%d" % (i % options.subfolders))
        os.makedirs(folder, exist_ok=True)
        make(os.path.join(folder, "doc%04d.docx" % i), rng, options.pages)


if __name__ == "__main__":
    main()
