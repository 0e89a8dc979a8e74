"""The guide's Markdown converter: what it makes of each kind of block and text, above
all that no text of the guide can become markup (a < or & in a sentence, a | in a
table's code) and that the anchors match GitHub's, so the guide's links work in both."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import markdown_to_html  # noqa: E402


def picture(source):
    return f"pictures/{source}", 40, 30


def convert(markdown):
    return markdown_to_html.convert(markdown, picture)


CASES = [
    ("text is escaped",
     'a < b & c > "d"',
     '<p>a &lt; b &amp; c &gt; "d"</p>\n'),
    ("lines of a paragraph are joined",
     "eins\nzwei\n\ndrei",
     "<p>eins zwei</p>\n<p>drei</p>\n"),
    ("code keeps stars and brackets as text",
     "`*x* <y> [a](b)` und **fett**",
     "<p><code>*x* &lt;y&gt; [a](b)</code> und <strong>fett</strong></p>\n"),
    ("emphasis, links and a picture inside text",
     "*Info* siehe [Oben](#oben) ![Bild](a.png)",
     '<p><em>Info</em> siehe <a href="#oben">Oben</a> '
     '<img src="pictures/a.png" alt="Bild" width="40" height="30"></p>\n'),
    ("a picture alone is a paragraph of its own",
     '![Das „Fenster“ & <mehr>](fenster.png)',
     '<p class="picture"><img src="pictures/fenster.png" '
     'alt="Das „Fenster“ &amp; &lt;mehr&gt;" width="40" height="30"></p>\n'),
    ("anchors as GitHub makes them: lower case, no punctuation, repeats numbered",
     "# TW – Anleitung\n## Eine Datei mit „...“ auswählen\n### Für `/compare`\n## Inhalt\n## Inhalt",
     '<h1 id="tw--anleitung">TW – Anleitung</h1>\n'
     '<h2 id="eine-datei-mit--auswählen">Eine Datei mit „...“ auswählen</h2>\n'
     '<h3 id="für-compare">Für <code>/compare</code></h3>\n'
     '<h2 id="inhalt">Inhalt</h2>\n<h2 id="inhalt-1">Inhalt</h2>\n'),
    ("a table; an escaped bar is a bar in its cell",
     "| Meldung | Zeichen |\n|---|---|\n| E/A-Fehler 123. | `?`, `\\|` |",
     "<table>\n<thead><tr><th>Meldung</th><th>Zeichen</th></tr></thead>\n<tbody>\n"
     "<tr><td>E/A-Fehler 123.</td><td><code>?</code>, <code>|</code></td></tr>\n"
     "</tbody></table>\n"),
    ("list items go on over indented lines",
     "Vorher\n- eins\n  weiter\n- zwei\n\n1. erst\n   dann\n2. zuletzt",
     "<p>Vorher</p>\n<ul>\n<li>eins weiter</li>\n<li>zwei</li>\n</ul>\n"
     "<ol>\n<li>erst dann</li>\n<li>zuletzt</li>\n</ol>\n"),
    ("a code block keeps its lines, blank ones too, and escapes them",
     '```bat\nif %A% equ 0 exit /b\n\necho "<a>" & rem **x**\n```\nDanach',
     '<pre><code class="language-bat">if %A% equ 0 exit /b\n\n'
     'echo "&lt;a&gt;" &amp; rem **x**</code></pre>\n<p>Danach</p>\n'),
]


class MarkdownToHtmlTest(unittest.TestCase):
    def test_cases(self):
        for name, markdown, expected in CASES:
            with self.subTest(name):
                self.assertEqual(convert(markdown), expected)

    def test_mistakes_in_the_guide_are_refused(self):
        for name, markdown in [
            ("a code block never closed", "```sh\necho x"),
            ("a table row with a cell too few", "| a | b |\n|---|---|\n| nur eine |"),
        ]:
            with self.subTest(name), self.assertRaises(ValueError):
                convert(markdown)


if __name__ == "__main__":
    unittest.main()
