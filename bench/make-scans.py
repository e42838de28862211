#!/usr/bin/env python3
"""Writes the OCR benchmark's scans into DIR: COUNT pages of mailing labels (two across,
each a name, a street and "CITY ST ZIP"), typeset as a PDF with text and rendered by
pdftoppm at 300 dpi in gray, as DIR/scans/page-NN.png (one image a page) and as
DIR/scanned.pdf (the same images as the pages of one PDF without a text layer).
Deterministic; needs Python's standard library and pdftoppm (poppler-utils).

Usage: make-scans.py DIR [COUNT]   (--help for more)"""
import argparse
import importlib.util
import os
import random
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "fixtures", os.path.join(HERE, "..", "tests", "fixtures", "documents", "make-fixtures.py"))
fixtures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fixtures)

NAMES = ["Ann Quenby", "Bo Okafor", "Cara Sallow", "Dev Arkwright", "Eli Brandvold",
         "Fay Castellane", "Gus Ormond", "Hal Pennick", "Ida Rowntree", "Jo Tremaine"]
STREETS = ["Main Street", "Elm Road", "Lake Drive", "Pine Court", "Harbor Way", "Oak Lane"]
PLACES = [("Concord", "NH", "03301"), ("Salem", "MA", "01970"), ("Austin", "TX", "73301"),
          ("Albany", "NY", "12207"), ("Seattle", "WA", "98101"), ("Portland", "OR", "97201")]
LABELS_PER_PAGE = 16


def label_pages(rng, count):
    pages = []
    for _ in range(count):
        labels = []
        for _ in range(LABELS_PER_PAGE):
            city, state, zip_code = rng.choice(PLACES)
            labels.append((rng.choice(NAMES), f"{rng.randint(1, 999)} {rng.choice(STREETS)}",
                           f"{city} {state} {zip_code}"))
        pages.append(fixtures.label_page(labels, 720))
    return pages


def read_pgm(path):
    """(width, height, pixels) of a binary 8-bit PGM as pdftoppm writes it."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height]


def image_pdf(images):
    """A PDF whose every page is one gray image filling a US letter page: a scan."""
    objects = [None, None]  # the catalog and the page tree, filled last
    kids = []
    for width, height, pixels in images:
        data = zlib.compress(pixels)
        objects.append(f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} "
                       f"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode "
                       f"/Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream")
        image = len(objects)
        content = f"q 612 0 0 792 0 0 cm /Im{image} Do Q".encode()
        objects.append(f"<< /Length {len(content)} >>\nstream\n".encode() + content + b"\nendstream")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                       f"{len(objects)} 0 R /Resources << /XObject << /Im{image} {image} 0 R >> "
                       f">> >>".encode())
        kids.append(len(objects))
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = (f"<< /Type /Pages /Count {len(kids)} /Kids [" +
                  " ".join(f"{k} 0 R" for k in kids) + "] >>").encode()
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += "".join(f"{offset:010d} 00000 n \n" for offset in offsets).encode()
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n"
            f"%%EOF\n").encode()
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(
        description="Writes COUNT pages of mailing labels rendered at 300 dpi as DIR/scans/*.png "
                    "and as the pages of DIR/scanned.pdf, a PDF without a text layer.")
    parser.add_argument("folder", metavar="DIR", help="the folder to fill (made if missing)")
    parser.add_argument("count", metavar="COUNT", type=int, nargs="?", default=20)
    args = parser.parse_args()
    if args.folder.startswith("-"):
        parser.error(f"a folder name that starts with '-' is taken for an option: {args.folder}")
    scans = os.path.join(args.folder, "scans")
    os.makedirs(scans, exist_ok=True)
    rng = random.Random(2028)
    images = []
    with tempfile.TemporaryDirectory() as work:
        typeset = os.path.join(work, "labels.pdf")
        with open(typeset, "wb") as out:
            out.write(fixtures.make_pdf(label_pages(rng, args.count)))
        for page in range(1, args.count + 1):
            number = str(page)
            render = ["pdftoppm", "-r", "300", "-gray", "-f", number, "-l", number, "-singlefile"]
            subprocess.run(render + ["-png", typeset, os.path.join(scans, f"page-{page:02d}")],
                           check=True)
            subprocess.run(render + [typeset, os.path.join(work, "page")], check=True)
            images.append(read_pgm(os.path.join(work, "page.pgm")))
    with open(os.path.join(args.folder, "scanned.pdf"), "wb") as out:
        out.write(image_pdf(images))


if __name__ == "__main__":
    main()
