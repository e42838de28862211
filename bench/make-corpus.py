#!/usr/bin/env python3
"""Writes a benchmark corpus: FILES plain-text files with CR LF line ends, about TOTAL_MB
megabytes in all, address blocks among prose. Deterministic for a given seed."""
import argparse
import os
import random

WORDS = ("the of and to in a is that for it as was with be by on not he I this are or his "
         "from at which but have an had they you were their one all we can her has there been "
         "if more when will would who so no Meeting Committee Annual Report USA Note Page").split()
CODES = ["NH", "MA", "NY", "CA", "TX", "WA", "OR", "FL", "GA", "IL", "PA", "OH"]
FIRST = ["Ann", "Bo", "Cara", "Dev", "Eli", "Fay", "Gus", "Hal", "Ida", "Jo"]
LAST = ["Quenby", "Vandermill", "Okafor", "Arkwright", "Sallow", "Brandvold", "Castellane"]


def make_file(rng, size):
    parts = []
    length = 0
    while length < size:
        if rng.random() < 0.05:
            block = (f"{rng.choice(FIRST)} {rng.choice(LAST)}\r\n"
                     f"{rng.randrange(1, 9999)} Main Street\r\n"
                     f"Springfield {rng.choice(CODES)} 0{rng.randrange(1000, 9999)}\r\n\r\n")
        else:
            block = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(6, 16))) + ".\r\n"
        parts.append(block)
        length += len(block)
    return "".join(parts).encode("ascii")


def main():
    parser = argparse.ArgumentParser(
        description="Writes a benchmark corpus: FILES plain-text files with CR LF line ends, "
                    "about TOTAL_MB megabytes in all, address blocks among prose.")
    parser.add_argument("folder", metavar="DIR", help="the folder to fill (made if missing)")
    parser.add_argument("files", metavar="FILES", type=int, nargs="?", default=2000)
    parser.add_argument("total_mb", metavar="TOTAL_MB", type=int, nargs="?", default=256)
    args = parser.parse_args()
    if args.folder.startswith("-"):
        parser.error(f"a folder name that starts with '-' is taken for an option: {args.folder}")
    size = args.total_mb * 1024 * 1024 // args.files
    os.makedirs(args.folder, exist_ok=True)
    rng = random.Random(2026)
    # A pool of distinct file bodies keeps generation quick; each file still differs.
    pool = [make_file(rng, size) for _ in range(16)]
    for i in range(args.files):
        body = pool[i % len(pool)]
        with open(os.path.join(args.folder, f"list{i:05d}.txt"), "wb") as out:
            out.write(f"File {i} of the corpus\r\n".encode("ascii") + body)


if __name__ == "__main__":
    main()
