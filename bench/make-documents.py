#!/usr/bin/env python3
"""Writes the document benchmark's inputs into DIR: COUNT PDFs and COUNT DOCX files made
from text like the corpus's (address blocks among prose), a mailbox of 10,000 such
messages (some in base64, some with a PDF attached), a workbook of 50,000 address rows,
and, when a corpus folder is
given, CORPUS.zip holding its files. Deterministic; standard library only (the PDFs come
from the fixture writer in tests/fixtures/documents).

Usage: make-documents.py DIR [COUNT] [CORPUS_DIR]   (--help for more)"""
import argparse
import base64
import importlib.util
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "fixtures", os.path.join(HERE, "..", "tests", "fixtures", "documents", "make-fixtures.py"))
fixtures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fixtures)
corpus_spec = importlib.util.spec_from_file_location("corpus", os.path.join(HERE, "make-corpus.py"))
corpus = importlib.util.module_from_spec(corpus_spec)
corpus_spec.loader.exec_module(corpus)

LINES_PER_PAGE = 55


def text_lines(rng, size):
    return corpus.make_file(rng, size).decode("ascii").split("\r\n")


def pdf_from_lines(lines):
    pages = []
    for start in range(0, len(lines), LINES_PER_PAGE):
        chunk = lines[start:start + LINES_PER_PAGE]
        pages.append([(56, 760 - 13 * k, line[:95]) for k, line in enumerate(chunk) if line])
    return fixtures.make_pdf(pages or [[]])


def docx_from_lines(lines):
    body = "".join(f'<w:p><w:r><w:t xml:space="preserve">{escape(line)}</w:t></w:r></w:p>' for line in lines)
    document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {fixtures.W}>'
                f"<w:body>{body}</w:body></w:document>")
    return fixtures.zip_bytes([("word/document.xml", document)]), len(document.encode())


def mailbox_from(rng, count):
    """COUNT messages in the mbox format: prose with address blocks, every third body in
    base64, every twentieth with a small PDF attached."""
    out = []
    for k in range(count):
        text = "\r\n".join(text_lines(rng, 2 * 1024))
        head = (f"From sender{k}@example.com Mon Dec 14 00:00:00 2026\r\n"
                f"From: sender{k}@example.com\r\nSubject: note {k}\r\nMIME-Version: 1.0\r\n")
        if k % 3 == 0:
            body = base64.encodebytes(text.encode()).decode().replace("\n", "\r\n")
            part = ("Content-Type: text/plain; charset=utf-8\r\n"
                    f"Content-Transfer-Encoding: base64\r\n\r\n{body}")
        else:
            part = f"Content-Type: text/plain; charset=utf-8\r\n\r\n{text}\r\n"
        if k % 20 == 0:
            pdf = base64.encodebytes(pdf_from_lines(text_lines(rng, 2 * 1024))).decode()
            part = (f'Content-Type: multipart/mixed; boundary="b{k}"\r\n\r\n--b{k}\r\n{part}'
                    f'--b{k}\r\nContent-Type: application/pdf\r\n'
                    f'Content-Disposition: attachment; filename="card{k}.pdf"\r\n'
                    f'Content-Transfer-Encoding: base64\r\n\r\n{pdf}--b{k}--\r\n')
        out.append(head + part + "\r\n")
    return "".join(out).encode()


def workbook_from(rng, count):
    """A workbook of one sheet: a header and COUNT address rows (name, street, city, state,
    ZIP), strings shared as a spreadsheet program writes them, the ZIP as text."""
    cities = [("Concord", "NH", "03301"), ("Salem", "MA", "01970"), ("Austin", "TX", "73301"),
              ("Albany", "NY", "12207"), ("Reno", "NV", "89501"), ("Boise", "ID", "83702")]
    strings, index = [], {}

    def shared(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    rows = []
    for number in range(1, count + 2):
        if number == 1:
            cells = ["Name", "Street", "City", "State", "ZIP"]
        else:
            city, state, zip_code = rng.choice(cities)
            cells = [f"Person {number}", f"{rng.randint(1, 9999)} Main Street", city, state, zip_code]
        rows.append(f'<row r="{number}">' + "".join(
            f'<c r="{chr(65 + c)}{number}" t="s"><v>{shared(v)}</v></c>' for c, v in enumerate(cells)) + "</row>")
    sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
             'spreadsheetml/2006/main"><sheetData>' + "".join(rows) + "</sheetData></worksheet>")
    sst = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/'
           'spreadsheetml/2006/main">' + "".join(f"<si><t>{escape(t)}</t></si>" for t in strings) + "</sst>")
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    members = [
        ("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
         'openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/'
         'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
         'spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'),
        ("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.'
         f'org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" '
         'Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.'
         f'org/spreadsheetml/2006/main" xmlns:r="{rel}"><sheets><sheet name="Addresses" sheetId="1" r:id="rId1"/>'
         '</sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
         f'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/worksheet" '
         f'Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/sharedStrings" '
         'Target="sharedStrings.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", sheet),
        ("xl/sharedStrings.xml", sst),
    ]
    return fixtures.zip_bytes(members)


def main():
    parser = argparse.ArgumentParser(
        description="Writes COUNT PDFs and COUNT DOCX files made from corpus-like text into DIR/pdf "
                    "and DIR/docx, a mailbox of 10,000 messages as DIR/mail.mbox, and, given a "
                    "corpus folder, DIR/corpus.zip holding its files.")
    parser.add_argument("folder", metavar="DIR", help="the folder to fill (made if missing)")
    parser.add_argument("count", metavar="COUNT", type=int, nargs="?", default=200)
    parser.add_argument("corpus", metavar="CORPUS_DIR", nargs="?", help="the text corpus to zip")
    args = parser.parse_args()
    for name in (args.folder, args.corpus or ""):
        if name.startswith("-"):
            parser.error(f"a folder name that starts with '-' is taken for an option: {name}")
    folder = args.folder
    rng = random.Random(2027)
    os.makedirs(os.path.join(folder, "pdf"), exist_ok=True)
    os.makedirs(os.path.join(folder, "docx"), exist_ok=True)
    xml_bytes = 0
    for i in range(args.count):
        lines = text_lines(rng, 24 * 1024)
        with open(os.path.join(folder, "pdf", f"list{i:03d}.pdf"), "wb") as out:
            out.write(pdf_from_lines(lines))
        data, size = docx_from_lines(text_lines(rng, 96 * 1024))
        xml_bytes += size
        with open(os.path.join(folder, "docx", f"list{i:03d}.docx"), "wb") as out:
            out.write(data)
    with open(os.path.join(folder, "docx-xml-bytes"), "w") as out:
        out.write(f"{xml_bytes}\n")
    with open(os.path.join(folder, "mail.mbox"), "wb") as out:
        out.write(mailbox_from(rng, 10000))
    with open(os.path.join(folder, "addresses.xlsx"), "wb") as out:
        out.write(workbook_from(rng, 50000))
    if args.corpus:
        with zipfile.ZipFile(os.path.join(folder, "corpus.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
            for name in sorted(os.listdir(args.corpus)):
                archive.write(os.path.join(args.corpus, name), "corpus/" + name)


if __name__ == "__main__":
    main()
