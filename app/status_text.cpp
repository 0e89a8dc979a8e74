// The status texts and how a long file name gives way in them.
#include "status_text.h"

#include <algorithm>

namespace tw::app {
namespace {

// Words the outcome of a save, load, undo, recovery or refused folder as a German sentence, and
// fits such a sentence into the room there is. The builders decide only the wording: Plain makes a
// text without a giving-way name, WithName one whose file name may shrink. FittedText then asks
// the caller's `fits` about the whole sentence, next about the name with its middle cut out, and
// at last takes the wording without the name. No state is kept here between calls.
constexpr std::string_view kEllipsis = "...";
// Fewer kept characters than this say nothing of the name.
constexpr std::size_t kFewestKept = 2;

std::string TypeName(ReportType type) {
    return std::string(OptionName(type));
}

std::string Changes(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " Änderung" : " Änderungen");
}

// The empty name makes FittedText return the text at once, without asking `fits`, so a plain text
// is never shortened.
StatusText Plain(const std::string& text) {
    return StatusText{text, {}, {}, text};
}

// A text with `fileName`'s last part in it; `whenEmpty` stands for the name "" (standard
// input or output). A name that ends in a separator has no last part to show.
StatusText WithName(const std::string& before, const std::string& fileName,
                    const std::string& after, const std::string& withoutName,
                    const std::string& whenEmpty) {
    if (fileName.empty()) {
        return Plain(whenEmpty);
    }
    const std::string_view part = LastPart(fileName);
    if (part.empty()) {
        return Plain(withoutName);
    }
    return StatusText{before, std::string(part), after, withoutName};
}

}  // namespace

// The result has keep + 3 characters, so a name cut by only one or two comes out longer than it
// was. "Report.twr" with keep 5 gives "Re...twr": an odd count favours the end, where the
// extension stands.
std::string ShortenedInMiddle(std::string_view name, std::size_t keep) {
    if (name.size() <= keep) {
        return std::string(name);
    }
    const std::size_t front = keep / 2;
    const std::size_t back = keep - front;
    return std::string(name.substr(0, front)) + std::string(kEllipsis) +
           std::string(name.substr(name.size() - back));
}

std::string FittedText(const StatusText& status,
                       const std::function<bool(const std::string&)>& fits) {
    const std::string whole = status.before + status.name + status.after;
    if (status.name.empty() || fits(whole)) {
        return whole;
    }
    // The more characters kept, the wider: the most that still fit, found by halving.
    auto with = [&](std::size_t keep) {
        return status.before + ShortenedInMiddle(status.name, keep) + status.after;
    };
    // 0 stands for "nothing fitted"; it cannot be mistaken for a result, since the search tries no
    // count below kFewestKept.
    std::size_t fitting = 0;
    std::size_t low = kFewestKept;
    // The full length has already failed. For a name of one or two characters, high starts below
    // low, the loop is skipped and the text without the name is taken.
    std::size_t high = status.name.size() - 1;
    while (low <= high) {
        // With 10 characters of which 4 fit: 5 fails, 3 fits, 4 fits, then low 5 passes high 4 and
        // 4 stands. As keep is at least 2, high never wraps below zero.
        const std::size_t keep = low + (high - low) / 2;
        if (fits(with(keep))) {
            fitting = keep;
            low = keep + 1;
        } else {
            high = keep - 1;
        }
    }
    return fitting != 0 ? with(fitting) : status.withoutName;
}

// The colon counts as a separator too, so "C:x.twr" gives "x.twr". The view points into `path` and
// must not outlive it; WithName copies it.
std::string_view LastPart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

StatusText SavedStatus(const std::string& fileName, ReportType type, const SaveResult& saved) {
    if (!saved.propertiesKeyFound) {
        return Plain("Gespeichert: nur Standardwerte, " + TypeName(type) +
                     " ist hier nicht eingerichtet.");
    }
    const std::string before = "Gespeichert: " + TypeName(type) + " in ";
    return WithName(before, fileName, ".", before + "die gewählte Datei.",
                    before + "die Standardausgabe.");
}

StatusText LoadedStatus(ReportType type, const StepResult& loaded, RecordPolicy policy) {
    if (loaded.changes == 0) {
        return Plain("Nichts geändert: " + TypeName(type) + " hatte dieses Layout schon.");
    }
    return Plain(
        std::string(policy == RecordPolicy::InMemory ? "Geladen ohne Sicherung: " : "Geladen: ") +
        Changes(loaded.changes) + " in " + TypeName(type) + ".");
}

StatusText UndoneStatus(ReportType type, const StepResult& result,
                        const std::optional<UndoneLoad>& undone, RecordPolicy policy) {
    // Tested before `undone` and the policy: with no changes, neither the load traced nor a
    // missing backup is mentioned.
    if (result.changes == 0) {
        return Plain("Nichts geändert: " + TypeName(type) + " war schon so.");
    }
    const std::string before =
        std::string(policy == RecordPolicy::InMemory ? "Rückgängig ohne Sicherung: "
                                                     : "Rückgängig: ") +
        TypeName(type) + " wie ";
    if (!undone) {
        return Plain(before + "vor dem letzten Schritt.");
    }
    // With `before` true and the source "C:\a\x.twr" the sentence ends "wie vor dem Laden von
    // x.twr."
    const std::string when = before + (undone->before ? "vor" : "nach") + " dem Laden ";
    return WithName(when + "von ", undone->source, ".", when + "der gewählten Datei.",
                    when + "der Standardeingabe.");
}

StatusText SaveFailedStatus() {
    return Plain("Nicht gespeichert.");
}

StatusText NothingChangedStatus() {
    return Plain("Nichts geändert.");
}

StatusText PartlyChangedStatus(ReportType type, bool recordKept) {
    return Plain(recordKept
                     ? "Nur zum Teil geändert: Der nächste Start stellt " + TypeName(type) +
                           " wieder her."
                     : "Nur zum Teil geändert: " + TypeName(type) + " ist nicht mehr wie vorher.");
}

StatusText RecoveredStatus(const std::vector<RecoveredStep>& recovered) {
    const auto notAllBack = [](const RecoveredStep& step) {
        return step.how != RecoveredStep::How::PutBack;
    };
    // A single step that did not go back cleanly gets a text of its own; several share the summary
    // below, which points to the message for details.
    if (recovered.size() == 1 && notAllBack(recovered[0])) {
        const std::string type = TypeName(recovered[0].type);
        switch (recovered[0].how) {
            case RecoveredStep::How::Partial:
                return Plain("Abgebrochenes " + std::string(ActionName(recovered[0].action)) +
                             " nur zum Teil zurückgenommen: " + type + ".");
            case RecoveredStep::How::SetAside:
                return Plain("Beschädigte Sicherung von " + type +
                             " beiseitegelegt, nicht angewendet.");
            default:
                return Plain("Abgebrochenes bei " + type + " nicht zurückgenommen.");
        }
    }
    if (std::any_of(recovered.begin(), recovered.end(), notAllBack)) {
        return Plain("Abgebrochene Schritte nicht alle zurückgenommen; die Meldung sagt, was.");
    }
    // From here on every step was put back.
    if (recovered.size() == 1) {
        return Plain("Abgebrochenes " + std::string(ActionName(recovered[0].action)) +
                     " zurückgenommen: " + TypeName(recovered[0].type) + " ist wie vorher.");
    }
    std::string types;
    for (std::size_t i = 0; i < recovered.size(); ++i) {
        // Three types read "A, B und C", two "A und B". The first position is tested before the
        // last, so no joint ever leads the list.
        const char* joint = i == 0 ? "" : i + 1 == recovered.size() ? " und " : ", ";
        types += joint + TypeName(recovered[i].type);
    }
    return Plain("Abgebrochene Schritte zurückgenommen: " + types + " sind wie vorher.");
}

StatusText FolderNotTakenStatus(const std::string& folder) {
    const std::string withoutName = "Nicht übernommen: Ein Ordner ist keine Layout-Datei.";
    return WithName("Nicht übernommen: ", folder, " ist ein Ordner.", withoutName, withoutName);
}

}  // namespace tw::app
