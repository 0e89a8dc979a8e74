"""The small Markdown of docs/Anleitung.md turned into HTML, and nothing more.

Blocks: headings (#, ##, ###), paragraphs, lists (- and 1.) whose items may go on over
indented lines, tables (a header row, a |---| row, body rows; \\| is a | in a cell),
fenced code blocks and a picture standing alone as a paragraph. Inline: `code`,
**bold**, *emphasis*, [links](#anchor) and ![pictures](file.png). Anything else is text,
escaped. Headings get GitHub's anchors, so that the same links work on GitHub and in
the page. The same input always gives the same bytes.
"""

import html
import re

HEADING = re.compile(r"(#{1,3}) (.+)")
LIST_ITEM = re.compile(r"(- |\d+\. )(.*)")
FENCE = re.compile(r"```(\w*)$")
TABLE_RULE = re.compile(r"\|( *:?-+:? *\|)+$")
PICTURE_ALONE = re.compile(r"!\[([^\]]*)\]\(([^)\s]+)\)$")
CODE_SPAN = re.compile(r"`([^`]+)`")
INLINE = [
    (re.compile(r"!\[([^\]]*)\]\(([^)\s]+)\)"), "picture"),
    (re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)"), r'<a href="\2">\1</a>'),
    (re.compile(r"\*\*(.+?)\*\*"), r"<strong>\1</strong>"),
    (re.compile(r"\*(\S(?:.*?\S)?)\*"), r"<em>\1</em>"),
]


class Converter:
    """One document. `picture(source)` gives a picture's address, width and height."""

    def __init__(self, picture):
        self.picture = picture
        self.anchors = {}

    def convert(self, markdown):
        lines = markdown.split("\n")
        out = []
        index = 0
        while index < len(lines):
            line = lines[index]
            if not line.strip():
                index += 1
            elif FENCE.match(line):
                index = self.code_block(lines, index, out)
            elif HEADING.fullmatch(line):
                self.heading(HEADING.fullmatch(line), out)
                index += 1
            elif line.startswith("|") and index + 1 < len(lines) and TABLE_RULE.match(
                lines[index + 1]
            ):
                index = self.table(lines, index, out)
            elif LIST_ITEM.match(line):
                index = self.list(lines, index, out)
            else:
                index = self.paragraph(lines, index, out)
        return "\n".join(out) + "\n"

    def code_block(self, lines, index, out):
        language = FENCE.match(lines[index]).group(1)
        end = index + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        if end == len(lines):
            raise ValueError(f"line {index + 1}: the code block is not closed")
        kind = f' class="language-{language}"' if language else ""
        code = html.escape("\n".join(lines[index + 1 : end]), quote=False)
        out.append(f"<pre><code{kind}>{code}</code></pre>")
        return end + 1

    def heading(self, match, out):
        level = len(match.group(1))
        text = match.group(2)
        anchor = self.anchor(text)
        out.append(f'<h{level} id="{anchor}">{self.inline(text)}</h{level}>')

    def anchor(self, text):
        # GitHub's rule: the plain text in lower case, without punctuation but hyphens,
        # spaces made hyphens; a repeated anchor gets -1, -2 ...
        plain = re.sub(r"[`*]|!?\[([^\]]*)\]\([^)]*\)", r"\1", text).lower()
        anchor = re.sub(r"[^\w\- ]", "", plain).replace(" ", "-")
        count = self.anchors.get(anchor, 0)
        self.anchors[anchor] = count + 1
        return anchor if count == 0 else f"{anchor}-{count}"

    def table(self, lines, index, out):
        rows = []
        while index < len(lines) and lines[index].startswith("|"):
            rows.append(split_row(lines[index]))
            index += 1
        header, body = rows[0], rows[2:]
        out.append("<table>")
        out.append("<thead><tr>" + "".join(f"<th>{self.inline(c)}</th>" for c in header) + "</tr></thead>")
        out.append("<tbody>")
        for row in body:
            if len(row) != len(header):
                raise ValueError(f"a table row has {len(row)} cells, its header {len(header)}")
            out.append("<tr>" + "".join(f"<td>{self.inline(c)}</td>" for c in row) + "</tr>")
        out.append("</tbody></table>")
        return index

    def list(self, lines, index, out):
        ordered = not lines[index].startswith("- ")
        items = []
        while index < len(lines):
            match = LIST_ITEM.match(lines[index])
            if match and match.group(1).startswith("-") != ordered:
                items.append([match.group(2)])
            elif items and lines[index].startswith("  ") and lines[index].strip():
                items[-1].append(lines[index].strip())
            else:
                break
            index += 1
        tag = "ol" if ordered else "ul"
        out.append(f"<{tag}>")
        out.extend(f"<li>{self.inline(' '.join(item))}</li>" for item in items)
        out.append(f"</{tag}>")
        return index

    def paragraph(self, lines, index, out):
        text = []
        while index < len(lines) and lines[index].strip() and not starts_block(lines, index):
            text.append(lines[index].strip())
            index += 1
        joined = " ".join(text)
        picture = PICTURE_ALONE.match(joined)
        if picture:
            out.append(f'<p class="picture">{self.image(picture.group(1), picture.group(2))}</p>')
        else:
            out.append(f"<p>{self.inline(joined)}</p>")
        return index

    def image(self, alt, source):
        address, width, height = self.picture(source)
        return f'<img src="{address}" alt="{html.escape(alt)}" width="{width}" height="{height}">'

    def inline(self, text):
        parts = CODE_SPAN.split(text)
        result = []
        for number, part in enumerate(parts):
            if number % 2:
                result.append(f"<code>{html.escape(part, quote=False)}</code>")
                continue
            part = html.escape(part, quote=False)
            for pattern, replacement in INLINE:
                if replacement == "picture":
                    part = pattern.sub(lambda m: self.image(html.unescape(m.group(1)), m.group(2)), part)
                else:
                    part = pattern.sub(replacement, part)
            result.append(part)
        return "".join(result)


def split_row(line):
    """The cells of a table row; \\| stands for a | inside a cell."""
    cells = re.split(r"(?<!\\)\|", line.strip())[1:-1]
    return [cell.strip().replace("\\|", "|") for cell in cells]


def starts_block(lines, index):
    line = lines[index]
    return bool(FENCE.match(line) or HEADING.fullmatch(line) or LIST_ITEM.match(line)) or (
        line.startswith("|") and index + 1 < len(lines) and TABLE_RULE.match(lines[index + 1])
    )


def convert(markdown, picture):
    """The HTML of the document's body."""
    return Converter(picture).convert(markdown)
