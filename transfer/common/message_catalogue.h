// The form of every room's catalogue of messages. Each text that the program can show
// (box, status text, standard output, standard error) is an entry of its room's list,
// <room>_messages.h, with a name for the code and the text as it is shown; the guide's
// message tables show every entry, and guide_messages_test holds the two together.
//
// A room's list is a macro, TW_<ROOM>_MESSAGES(X), with one line per message:
//   X(kCouldNotSetData, "Konnte Daten für '%s' nicht setzen")
// Adding a message is adding such a line (and the row in the guide). The room's header
// then makes a constant per message with TW_MESSAGE_CONSTANTS (the code uses the name)
// and a table of all of them with TW_MESSAGE_TABLE (which the test reads).
//
// Inserted pieces: a text holds "%s" where the code inserts something (a name, a number,
// another message's text); MessageWith fills them in order. A message is one text, not
// a prefix and a suffix: where the code needs the text around a piece (a file name that
// a status text shortens), it takes both sides from the one text with TextAround. Where
// a message's middle varies by more than a name (singular and plural, with a file or a
// stream), each variant is an entry of its own; only where the varying part is itself a
// sentence's end (the status texts' "vor dem Laden von %s.") is it an entry that the
// code inserts. The guide shows each "%s" as "…" (or as an example: a name, a number),
// a line break as a space, and a text of whole lines ending in CR LF (the help) as a
// ```text block. The texts end as the code passes them on: the "." that a box or the
// command line adds (ErrorBoxText) is not part of them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tw {

struct CatalogueEntry {
    std::string_view name;
    std::string_view text;
};

#define TW_MESSAGE_CONSTANT(name, text) inline constexpr std::string_view name = text;
#define TW_MESSAGE_CONSTANTS(list) list(TW_MESSAGE_CONSTANT)
#define TW_MESSAGE_ENTRY(name, text) ::tw::CatalogueEntry{#name, text},
#define TW_MESSAGE_TABLE(table, list) \
    inline constexpr ::tw::CatalogueEntry table[] = {list(TW_MESSAGE_ENTRY)};

// `text` with its "%s" replaced by `inserted`, in order. A "%s" beyond the inserted
// texts stays as it is, for TextAround; any other "%" is text.
std::string MessageWith(std::string_view text, std::initializer_list<std::string_view> inserted);

// The text before and after the first "%s" of `text` (all of it before, where it has none).
struct TextParts {
    std::string before;
    std::string after;
};
TextParts TextAround(std::string_view text);

}  // namespace tw
