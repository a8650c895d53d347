#!/usr/bin/python3
"""Writes the sample documents of examples/documents (python-docx)."""
import io
import os
import sys
import zipfile

import docx
from docx.shared import Pt

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "documents")

CUSTOM_XML = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
    '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Revision">'
    '<vt:lpwstr>{revision}</vt:lpwstr></property></Properties>'
)


def with_custom_properties(data, revision):
    """The package with a docProps/custom.xml holding the text property Revision."""
    src = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            body = src.read(item.filename)
            if item.filename == "[Content_Types].xml":
                body = body.replace(
                    b"</Types>",
                    b'<Override PartName="/docProps/custom.xml" '
                    b'ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/></Types>')
            elif item.filename == "_rels/.rels":
                body = body.replace(
                    b"</Relationships>",
                    b'<Relationship Id="rIdCustom1" '
                    b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" '
                    b'Target="docProps/custom.xml"/></Relationships>')
            dst.writestr(item, body)
        dst.writestr("docProps/custom.xml", CUSTOM_XML.replace("{revision}", revision))
    return out.getvalue()


def save(document, name, revision=None):
    buffer = io.BytesIO()
    document.core_properties.author = "Examples"
    document.save(buffer)
    data = buffer.getvalue()
    if revision is not None:
        data = with_custom_properties(data, revision)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def letter():
    d = docx.Document()
    d.sections[0].header.paragraphs[0].text = "Northwind Traders - Purchasing"
    d.sections[0].footer.paragraphs[0].text = "Northwind Traders, 12 Harbour Road"
    d.add_heading("Order confirmation", level=1)
    d.add_paragraph("Dear Ms Fuller,")
    p = d.add_paragraph("Thank you for your order with ")
    p.add_run("Northwind Traders").bold = True
    p.add_run(". We confirm the colour samples you asked for and will ship them this week.")
    d.add_paragraph("Northwind Traders looks forward to working with you.")
    d.add_paragraph("Yours sincerely,\nThe Northwind Traders team")
    save(d, "order-confirmation.docx", revision="3")


def price_list():
    d = docx.Document()
    d.add_heading("Price list", level=1)
    d.add_paragraph("All prices of Northwind Traders are in euro.")
    table = d.add_table(rows=1, cols=3)
    table.rows[0].cells[0].text = "Item"
    table.rows[0].cells[1].text = "Colour"
    table.rows[0].cells[2].text = "Price"
    for item, colour, price in [("Mug", "blue", "4.50"), ("Cap", "grey colour", "9.90"), ("Bag", "red", "12.00")]:
        row = table.add_row().cells
        row[0].text, row[1].text, row[2].text = item, colour, price
    save(d, "price-list.docx", revision="1.0")


def minutes():
    d = docx.Document()
    d.add_heading("Minutes of the planning meeting", level=1)
    for text in ["Present: A. Fuller, J. Leverling, M. Peacock.",
                 "The spring catalogue goes to print in March.",
                 "Next meeting: first Monday of the month."]:
        d.add_paragraph(text).runs[0].font.size = Pt(11)
    save(d, "meeting-minutes.docx")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    letter()
    price_list()
    minutes()
    sys.exit(0)
