"""The guide's page (scripts/guide_html.py) as a user opens it: one file that needs no
script and nothing from the network, every link of it leads to a place in it, and in
Chromium every picture shows and nothing is wider than a 1024-pixel screen.

The page has no script, so the test brings its own: a copy of the page beside it with
one script added, which, once the page has loaded, marks each picture that did not
load (not complete, or no natural width) and measures the page's and each code block's
and table's width, and writes that into the page. Headless Chromium runs the copy in a
1024-pixel window and prints the page it ends with (--dump-dom), which the test reads.
A small page of its own with a broken picture and a wide block proves that the check
sees both.
"""

import html.parser
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import guide_html  # noqa: E402

SCREEN_WIDTH = 1024

MEASURE = """<script>
window.addEventListener("load", function () {
  var broken = [];
  for (var i = 0; i < document.images.length; i++) {
    var image = document.images[i];
    if (!image.complete || image.naturalWidth === 0) broken.push(image.alt);
  }
  var overflowing = [];
  document.querySelectorAll("pre, table").forEach(function (block) {
    if (block.scrollWidth > block.clientWidth) overflowing.push(block.textContent.slice(0, 60));
  });
  var result = document.createElement("pre");
  result.id = "guide-test-result";
  result.textContent = JSON.stringify({
    pictures: document.images.length, broken: broken, overflowing: overflowing,
    pageWidth: document.documentElement.scrollWidth,
    windowWidth: document.documentElement.clientWidth});
  document.body.appendChild(result);
});
</script>
"""

BROKEN_AND_WIDE = """<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>x</title></head><body>
<p><img src="data:image/png;base64,AAAA" alt="kaputt"><img src="fehlt.png" alt="fehlt"></p>
<pre>{wide}</pre>
<div style="width: 1500px">breit</div>
</body></html>
"""


def chromium():
    found = shutil.which("chromium")
    if not found:
        raise AssertionError("Chromium is missing; scripts/install-deps.sh installs it")
    return found


def measure_pages(pages, folder):
    """What MEASURE finds in each page, each run in Chromium side by side."""
    runs = []
    for number, page in enumerate(pages):
        copy = page.with_name(page.stem + ".measured.html")
        copy.write_text(page.read_text(encoding="utf-8").replace("</body>", MEASURE + "</body>"),
                        encoding="utf-8")
        runs.append(subprocess.Popen(
            [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", f"--user-data-dir={folder / f'profile{number}'}",
             f"--window-size={SCREEN_WIDTH},768", "--virtual-time-budget=10000",
             "--dump-dom", copy.as_uri()],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
    results = []
    for run in runs:
        out, err = run.communicate(timeout=120)
        found = re.search(r'<pre id="guide-test-result">(.*?)</pre>', out, re.DOTALL)
        if not found:
            raise AssertionError(f"Chromium printed no result (exit {run.returncode}):\n{err[-2000:]}")
        results.append(json.loads(found.group(1).replace("&quot;", '"').replace("&amp;", "&")
                                  .replace("&lt;", "<").replace("&gt;", ">")))
    return results


class PageParts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags = []  # (tag, attributes)
        self.styles = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        self._in_style = tag == "style"

    def handle_data(self, data):
        if getattr(self, "_in_style", False):
            self.styles.append(data)

    def handle_endtag(self, tag):
        self._in_style = False


class GuidePageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="guide-page-"))
        guide_html.main([str(cls.folder / "guide")])
        cls.page = cls.folder / "guide" / "Anleitung.html"
        cls.text = cls.page.read_text(encoding="utf-8")
        cls.parts = PageParts()
        cls.parts.feed(cls.text)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_page_is_german_utf8_and_fits_a_small_screen(self):
        tags = self.parts.tags
        self.assertIn(("html", {"lang": "de"}), tags)
        self.assertIn(("meta", {"charset": "utf-8"}), tags)
        self.assertTrue(any(t == "meta" and a.get("name") == "viewport" for t, a in tags))

    def test_page_has_no_script_and_reaches_nothing_outside_itself(self):
        for tag, attributes in self.parts.tags:
            with self.subTest(tag=tag, attributes=str(attributes)[:80]):
                self.assertNotIn(tag, {"script", "iframe", "object", "embed", "link", "base"})
                self.assertFalse([name for name in attributes if name.startswith("on")])
                self.assertNotEqual(attributes.get("http-equiv"), "refresh")
                for name in ("src", "href"):
                    address = attributes.get(name)
                    if address is not None:
                        self.assertRegex(address, r"^(#|data:image/png;base64,)")
        self.assertNotRegex("".join(self.parts.styles), r"url\(|@import")

    def test_every_link_leads_to_a_place_in_the_page(self):
        anchors = {a["id"] for _, a in self.parts.tags if "id" in a}
        links = [a["href"][1:] for t, a in self.parts.tags if t == "a"]
        self.assertTrue(links)
        for link in links:
            with self.subTest(link=link):
                self.assertIn(link, anchors)

    def test_chromium_shows_every_picture_and_nothing_wider_than_the_screen(self):
        check = self.folder / "check"
        check.mkdir()
        control = check / "broken.html"
        control.write_text(BROKEN_AND_WIDE.format(wide="x" * 300), encoding="utf-8")
        guide, broken = measure_pages([self.page, control], self.folder)

        # The check sees a broken picture and a page or block that is too wide.
        self.assertEqual(broken["broken"], ["kaputt", "fehlt"])
        self.assertEqual(len(broken["overflowing"]), 1)
        self.assertGreater(broken["pageWidth"], broken["windowWidth"])

        pictures = len(re.findall(r"!\[", (ROOT / "docs" / "Anleitung.md").read_text("utf-8")))
        self.assertEqual(guide["pictures"], pictures)
        self.assertEqual(guide["broken"], [])
        self.assertEqual(guide["overflowing"], [])
        # The window is the screen's width less a vertical scroll bar, if one shows.
        self.assertGreater(guide["windowWidth"], SCREEN_WIDTH - 30)
        self.assertLessEqual(guide["windowWidth"], SCREEN_WIDTH)
        self.assertLessEqual(guide["pageWidth"], guide["windowWidth"])


if __name__ == "__main__":
    unittest.main()
