#!/usr/bin/env python3
"""Writes the guide as one page:  scripts/guide_html.py FOLDER  makes FOLDER/Anleitung.html.

The page is docs/Anleitung.md with its pictures (docs/*.png) inside it as data: URIs,
so that the one file opens by double-click in any browser, with no script and nothing
from the network. The same guide and pictures always give the same bytes, so the
release zips that carry it stay reproducible.
"""

import base64
import html
import pathlib
import re
import struct
import sys

import markdown_to_html

DOCS = pathlib.Path(__file__).resolve().parent.parent / "docs"

PAGE = """<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ margin: 0; background: #fff; color: #1b1b1b;
  font: 16px/1.5 "Segoe UI", Tahoma, Arial, sans-serif; }}
main {{ max-width: 46em; margin: 0 auto; padding: 1em 1.5em 3em; }}
h1 {{ font-size: 1.8em; margin: 0.6em 0 0.4em; }}
h2 {{ font-size: 1.4em; margin: 1.8em 0 0.4em; padding-bottom: 0.2em;
  border-bottom: 1px solid #d0d0d0; }}
h3 {{ font-size: 1.15em; margin: 1.4em 0 0.3em; }}
a {{ color: #0b57a4; }}
code, pre {{ font-family: Consolas, "Courier New", monospace; font-size: 0.9em; }}
code {{ background: #f1f1f1; padding: 0 0.2em; overflow-wrap: anywhere; }}
pre {{ background: #f1f1f1; padding: 0.6em 0.8em; overflow-x: auto; }}
pre code {{ padding: 0; font-size: 1em; overflow-wrap: normal; }}
table {{ border-collapse: collapse; margin: 0.8em 0; }}
th, td {{ border: 1px solid #c8c8c8; padding: 0.3em 0.5em; text-align: left;
  vertical-align: top; }}
th {{ background: #f1f1f1; }}
p.picture {{ margin: 1em 0; }}
img {{ max-width: 100%; height: auto; border: 1px solid #c8c8c8; }}
</style>
</head>
<body>
<main>
{body}</main>
</body>
</html>
"""


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError(f"{name} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def embedded_picture(source):
    """A picture of docs/ as a data: URI, with its width and height."""
    path = DOCS / source
    if "/" in source or "\\" in source or not path.is_file():
        raise ValueError(f"the guide shows {source}, which is not a picture in docs/")
    data = path.read_bytes()
    width, height = png_size(data, source)
    return "data:image/png;base64," + base64.b64encode(data).decode("ascii"), width, height


def page(markdown):
    title = re.search(r"^# (.+)$", markdown, re.MULTILINE)
    if not title:
        raise ValueError("the guide has no title (# ...)")
    body = markdown_to_html.convert(markdown, embedded_picture)
    return PAGE.format(title=html.escape(title.group(1)), body=body)


def main(arguments):
    if len(arguments) != 1:
        print("usage: scripts/guide_html.py FOLDER", file=sys.stderr)
        return 2
    folder = pathlib.Path(arguments[0])
    folder.mkdir(parents=True, exist_ok=True)
    text = page((DOCS / "Anleitung.md").read_text(encoding="utf-8"))
    (folder / "Anleitung.html").write_bytes(text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
