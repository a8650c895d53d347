#!/usr/bin/python3
"""Writes a corpus of realistic Word documents for the batch benchmark.

usage: make-corpus.py FOLDER [COUNT]
Each document has a header and footer, headings, 20-80 paragraphs of mixed
text (some runs bold or italic), a table, and mentions the names the
benchmark list searches for at random places. Seeded: the same corpus every time.
"""
import os
import random
import sys

import docx

WORDS = ("the order delivery invoice customer quarterly report meeting supplier warehouse "
         "shipment contract price colour budget review project schedule team manager office "
         "product service quality payment account balance region market sales growth plan "
         "agreement partner update summary analysis target forecast revenue cost margin").split()
NAMES = ["Northwind Traders", "Fabrikam", "Contoso", "colour"]


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
    if rng.random() < 0.35:
        words.insert(rng.randint(0, len(words)), rng.choice(NAMES))
    text = " ".join(words)
    return text[0].upper() + text[1:] + "."


def make(path, rng):
    d = docx.Document()
    d.sections[0].header.paragraphs[0].text = rng.choice(NAMES) + " - internal"
    d.sections[0].footer.paragraphs[0].text = "Page footer of " + rng.choice(NAMES)
    d.add_heading(sentence(rng)[:40], level=1)
    for i in range(rng.randint(20, 80)):
        if i % 15 == 14:
            d.add_heading(sentence(rng)[:30], level=2)
        p = d.add_paragraph()
        for _ in range(rng.randint(1, 4)):
            run = p.add_run(sentence(rng) + " ")
            run.bold = rng.random() < 0.1
            run.italic = rng.random() < 0.1
    table = d.add_table(rows=1, cols=3)
    for c, h in enumerate(["Item", "Colour", "Amount"]):
        table.rows[0].cells[c].text = h
    for _ in range(rng.randint(3, 12)):
        row = table.add_row().cells
        row[0].text, row[1].text, row[2].text = rng.choice(WORDS), rng.choice(NAMES), str(rng.randint(1, 999))
    d.save(path)


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(20261216)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        sub = os.path.join(folder, "dept%d" % (i % 5))
        os.makedirs(sub, exist_ok=True)
        make(os.path.join(sub, "document-%04d.docx" % i), rng)


if __name__ == "__main__":
    main()
