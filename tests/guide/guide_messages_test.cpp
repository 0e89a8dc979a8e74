// Every message of the program stands in the guide's message tables, and every row of
// those tables is a message that the program still has.
//
// The catalogues (<room>_messages.h) hold the texts as the program shows them, in
// Windows-1252; the guide is UTF-8 Markdown, and so are this file's own texts, written
// as bytes since it too compiles to Windows-1252. A message stands in the guide as the first
// cell of a row of a table headed "Meldung", with "…" for each "%s" and a space for a
// line break, as it is or with the "." that a box and the command line add; a row may
// also give an example, with a real name or number where the text has "…". The help
// (the one text of whole lines) stands as a ```text block, with the same words; the
// guide may break a line that would be too wide for its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line_messages.h"
#include "common_messages.h"
#include "companion_messages.h"
#include "files_messages.h"
#include "operations_messages.h"
#include "registry_messages.h"
#include "shared_messages.h"
#include "window_messages.h"

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

struct Message {
    std::string room;
    std::string name;
    std::string text;  // UTF-8
};

void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 to UTF-8. Bytes 0x80-0x9F are the code page's own letters and signs; the
// five it leaves unassigned stand for themselves, as Windows converts them.
std::string FromCp1252(std::string_view bytes) {
    constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t(byte));
    }
    return text;
}

std::string FromWide(const wchar_t* wide) {
    std::string text;
    for (; *wide != L'\0'; ++wide) {
        AppendUtf8(text, static_cast<char32_t>(*wide));
    }
    return text;
}

std::vector<Message> AllMessages() {
    std::vector<Message> all;
    const auto add = [&all](const char* room, const auto& table) {
        for (const tw::CatalogueEntry& entry : table) {
            all.push_back({room, std::string(entry.name), FromCp1252(entry.text)});
        }
    };
    add("common", tw::messages::kCommonMessages);
    add("files", tw::messages::kFilesMessages);
    add("registry", tw::messages::kRegistryMessages);
    add("operations", tw::messages::kOperationsMessages);
    add("shared", tw::messages::kSharedMessages);
    add("window", tw::messages::kWindowMessages);
    add("command_line", tw::messages::kCommandLineMessages);
    for (const auto& entry : tw::messages::kCompanionMessages) {
        all.push_back({"companion", entry.name, FromWide(entry.text)});
    }
    return all;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool IsBlock(const std::string& text) {
    return text.find("\r\n") != std::string::npos;
}

// A text of whole lines by its words alone: the guide may break its lines elsewhere.
std::string Words(std::string_view text) {
    std::string words;
    std::istringstream stream{std::string(text)};
    for (std::string word; stream >> word;) {
        words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

// A one-line message as the guide's cell shows it: "…" for "%s", a space for line breaks.
std::string AsCell(std::string text) {
    ReplaceAll(text, "%s", kEllipsis);
    std::string cell;
    for (const char c : text) {
        if (c == '\n') {
            if (cell.empty() || cell.back() != ' ') {
                cell += ' ';
            }
        } else {
            cell += c;
        }
    }
    return cell;
}

// Whether `cell` is `pattern`, where each "…" of the pattern stands for one character
// or more.
bool Matches(std::string_view pattern, std::string_view cell) {
    const std::size_t wildcard = pattern.find(kEllipsis);
    if (wildcard == std::string_view::npos) {
        return pattern == cell;
    }
    if (cell.substr(0, wildcard) != pattern.substr(0, wildcard)) {
        return false;
    }
    const std::string_view rest = pattern.substr(wildcard + kEllipsis.size());
    for (std::size_t at = wildcard + 1; at <= cell.size(); ++at) {
        if (Matches(rest, cell.substr(at))) {
            return true;
        }
    }
    return false;
}

bool MatchesShown(const std::string& pattern, const std::string& cell) {
    return Matches(pattern, cell) || Matches(pattern + ".", cell);
}

struct Guide {
    std::vector<std::string> cells;   // the first cells of the message tables' rows
    std::vector<std::string> blocks;  // the ```text blocks
};

std::vector<std::string> CellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

Guide ReadGuide() {
    std::ifstream file(TW_SOURCE_DIR "/docs/Anleitung.md", std::ios::binary);
    EXPECT_TRUE(file) << "docs/Anleitung.md";
    Guide guide;
    std::string line;
    bool inMessageTable = false;
    bool inTable = false;
    std::string block;
    bool inBlock = false;
    while (std::getline(file, line)) {
        if (inBlock) {
            if (line == "```") {
                guide.blocks.push_back(block);
                inBlock = false;
            } else {
                block += line + "\n";
            }
            continue;
        }
        if (line == "```text") {
            inBlock = true;
            block.clear();
            continue;
        }
        if (line.empty() || line[0] != '|') {
            inTable = inMessageTable = false;
            continue;
        }
        const std::vector<std::string> cells = CellsOf(line);
        if (!inTable) {
            inTable = true;
            inMessageTable = !cells.empty() && cells[0] == "Meldung";
        } else if (inMessageTable && !cells.empty() &&
                   cells[0].find_first_not_of("-:") != std::string::npos) {  // not the rule
            guide.cells.push_back(cells[0]);
        }
    }
    return guide;
}

TEST(GuideMessages, EveryMessageStandsInTheGuide) {
    const Guide guide = ReadGuide();
    ASSERT_FALSE(guide.cells.empty());
    for (const Message& message : AllMessages()) {
        if (IsBlock(message.text)) {
            const std::string words = Words(message.text);
            const bool shown =
                std::any_of(guide.blocks.begin(), guide.blocks.end(),
                            [&](const std::string& block) { return Words(block) == words; });
            EXPECT_TRUE(shown) << message.room << " " << message.name
                               << " has no ```text block in the guide with these words:\n"
                               << message.text;
            continue;
        }
        const std::string pattern = AsCell(message.text);
        const bool shown =
            std::any_of(guide.cells.begin(), guide.cells.end(),
                        [&](const std::string& cell) { return MatchesShown(pattern, cell); });
        EXPECT_TRUE(shown) << message.room << " " << message.name
                           << " has no row in the guide's message tables; its row begins\n| "
                           << pattern << " |";
    }
}

TEST(GuideMessages, EveryRowIsAMessageOfTheProgram) {
    const std::vector<Message> all = AllMessages();
    for (const std::string& cell : ReadGuide().cells) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const Message& message) {
            return !IsBlock(message.text) && MatchesShown(AsCell(message.text), cell);
        });
        EXPECT_TRUE(known) << "The guide lists a message that the program does not have:\n" << cell;
    }
}

// The test's own reading: a wildcard, the added ".", a block's words, and a table row's
// escaped "|".
TEST(GuideMessages, ReadsRowsAsTheGuideWritesThem) {
    EXPECT_TRUE(MatchesShown(AsCell("E/A-Fehler %s"), "E/A-Fehler 32."));
    EXPECT_TRUE(MatchesShown(AsCell("E/A-Fehler %s"), "E/A-Fehler \xE2\x80\xA6."));
    EXPECT_FALSE(MatchesShown(AsCell("E/A-Fehler %s"), "E/A-Fehler "));
    EXPECT_FALSE(MatchesShown(AsCell("E/A-Fehler %s"), "E/A-Fehler"));
    EXPECT_FALSE(MatchesShown(AsCell("Datei nicht gefunden"), "Datei nicht gefunden.."));
    EXPECT_TRUE(MatchesShown(AsCell("Das Programm kann nicht starten.\n\n%s"),
                             "Das Programm kann nicht starten. \xE2\x80\xA6"));
    EXPECT_EQ(Words("Aufruf:\r\n  /save DATEI\r\n\r\nEnde.\r\n"), "Aufruf: /save DATEI Ende.");
    EXPECT_EQ(CellsOf("| a \\| b | c |"), (std::vector<std::string>{"a | b", "c"}));
    EXPECT_EQ(FromCp1252("\x85 \xfc"), "\xE2\x80\xA6 \xC3\xBC");
}

}  // namespace
