#!/usr/bin/env python3
"""Compares the page text the extractor reads with a browser's document.body.innerText.

Every page (a name whose extension holds "htm") below FOLDER is rendered twice: by
tallistro_page_text, and by headless Chromium with the page's scripts off, no network and
the page's own style sheets removed before the text is read. <noscript> and <canvas>
fallback content are hidden in the browser too, since the extractor takes scripts as
enabled (a canvas is then a drawing, not its fallback). Prints, per page that differs, a unified diff (browser first), then how many pages
give equal text. Needs Debian's chromium package (apt-get install chromium).
"""
import argparse
import difflib
import html
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

HARNESS = """<!doctype html><meta charset="utf-8"><body><pre id="out">PENDING</pre><script>
const pages = %s;
const results = {};
function next(i) {
  if (i == pages.length) {
    document.getElementById('out').textContent = JSON.stringify(results);
    return;
  }
  const frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-same-origin');
  frame.style.width = '1600px';
  frame.style.height = '800px';
  frame.onload = () => {
    const doc = frame.contentDocument;
    if (doc && doc.body) {
      doc.querySelectorAll('link[rel~="stylesheet" i], style').forEach(e => e.remove());
      const ours = doc.createElement('style');
      ours.textContent = 'noscript { display: none !important; }' +
                         'canvas { display: inline-block !important; }';
      doc.querySelectorAll('canvas').forEach(e => e.replaceChildren());
      doc.head ? doc.head.appendChild(ours) : doc.documentElement.appendChild(ours);
      results[pages[i]] = doc.body.innerText;
    } else {
      results[pages[i]] = null;
    }
    frame.remove();
    next(i + 1);
  };
  frame.src = pages[i];
  document.body.appendChild(frame);
}
next(0);
</script>"""


def browser_texts(pages):
    work = pathlib.Path(tempfile.mkdtemp())
    try:
        harness = work / "harness.html"
        urls = [page.resolve().as_uri() for page in pages]
        harness.write_text(HARNESS % json.dumps(urls).replace("</", "<\\/"), encoding="utf-8")
        dom = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu",
             "--allow-file-access-from-files", "--host-resolver-rules=MAP * ~NOTFOUND",
             "--user-data-dir=" + str(work / "profile"),
             "--virtual-time-budget=%d" % (5000 + 2000 * len(pages)), "--dump-dom",
             harness.as_uri()],
            capture_output=True, text=True, check=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    start = dom.index('<pre id="out">') + len('<pre id="out">')
    texts = json.loads(html.unescape(dom[start:dom.index("</pre>", start)]))
    return {page: texts.get(url) for page, url in zip(pages, urls)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path, help="the folder of pages")
    parser.add_argument("--build", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent / "build",
                        help="the build folder (default: build beside bench/)")
    args = parser.parse_args()
    tool = args.build / "bench" / "tallistro_page_text"
    if not tool.exists():
        sys.exit("build first: %s is missing" % tool)
    if shutil.which("chromium") is None:
        sys.exit("chromium is needed: apt-get install chromium")
    pages = sorted(p for p in args.folder.rglob("*")
                   if p.is_file() and "htm" in p.suffix.lower())
    if not pages:
        sys.exit("no pages below %s" % args.folder)

    expected = browser_texts(pages)
    ours_dir = pathlib.Path(tempfile.mkdtemp())
    try:
        subprocess.run([str(tool), "--out", str(ours_dir), str(args.folder)], check=False)
        equal = 0
        for page in pages:
            text_file = ours_dir / (str(page.relative_to(args.folder)) + ".txt")
            ours = text_file.read_text(encoding="utf-8") if text_file.exists() else None
            theirs = expected[page]
            if ours == theirs:
                equal += 1
                continue
            print("".join(difflib.unified_diff(
                ((theirs or "") + "\n").splitlines(keepends=True),
                ((ours or "") + "\n").splitlines(keepends=True),
                "browser/%s" % page, "ours/%s" % page, n=1)))
    finally:
        shutil.rmtree(ours_dir, ignore_errors=True)
    print("%d of %d pages give the browser's text" % (equal, len(pages)))
    return 0 if equal == len(pages) else 1


if __name__ == "__main__":
    sys.exit(main())
