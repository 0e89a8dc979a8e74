// The status texts and how a long file name gives way in them.
#include "status_text.h"

#include <algorithm>

#include "window_messages.h"

namespace tw::app {
namespace {

// Turns the outcome of a save, load, undo, recovery or folder drop into a StatusText, and later
// cuts that down to what the caller's measure accepts. The builders fill type names and counts
// into message templates, then go through Plain where no file is named, or through WithName, which
// keeps the name apart from the words around it. That separation is what lets FittedText shorten
// the name alone. Nothing is kept between calls, and the measuring comes in as a function.
constexpr std::string_view kEllipsis = "...";
// Fewer kept characters than this say nothing of the name.
constexpr std::size_t kFewestKept = 2;

std::string TypeName(ReportType type) {
    return std::string(OptionName(type));
}

std::string Changes(std::size_t count) {
    return count == 1 ? std::string(messages::kStatusOneChange)
                      : MessageWith(messages::kStatusChanges, {std::to_string(count)});
}

// The empty name makes FittedText return `before` without measuring it, so such a text is never
// shortened.
StatusText Plain(const std::string& text) {
    return StatusText{text, {}, {}, text};
}

// A text with `fileName`'s last part in it; `whenEmpty` stands for the name "" (standard
// input or output). A name that ends in a separator has no last part to show.
StatusText WithName(const std::string& before, const std::string& fileName,
                    const std::string& after, const std::string& withoutName,
                    const std::string& whenEmpty) {
    // Must come before the test of the last part: LastPart of "" is empty too, and standard input
    // or output would get the text for a nameless path.
    if (fileName.empty()) {
        return Plain(whenEmpty);
    }
    const std::string_view part = LastPart(fileName);
    if (part.empty()) {
        return Plain(withoutName);
    }
    return StatusText{before, std::string(part), after, withoutName};
}

// The same with the name in the place of `text`'s one "%s" that is left.
StatusText WithName(const std::string& text, const std::string& fileName,
                    const std::string& withoutName, const std::string& whenEmpty) {
    // The name is joined on only after the split and never passes through MessageWith, so a "%s"
    // inside a file name is shown as it is.
    const TextParts parts = TextAround(text);
    return WithName(parts.before, fileName, parts.after, withoutName, whenEmpty);
}

}  // namespace

std::string ShortenedInMiddle(std::string_view name, std::size_t keep) {
    if (name.size() <= keep) {
        return std::string(name);
    }
    // Integer division gives the odd character to the end: "Monatsbericht.twr" with `keep` 9 has 4
    // in front and 5 behind, "Mona...t.twr".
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
    // 0 means that nothing has fitted yet; it cannot be mistaken for a result, since the search
    // starts at kFewestKept.
    std::size_t fitting = 0;
    std::size_t low = kFewestKept;
    // The full length has just failed, so the search ends one below it. For 17 characters of which
    // 10 fit, it tries 9, 13, 11 and 10. A name of one or two characters skips the loop and gives
    // `withoutName`.
    std::size_t high = status.name.size() - 1;
    while (low <= high) {
        const std::size_t keep = low + (high - low) / 2;
        if (fits(with(keep))) {
            fitting = keep;
            low = keep + 1;
        } else {
            high = keep - 1;
        }
    }
    // `withoutName` is the last resort and is returned without asking `fits`.
    return fitting != 0 ? with(fitting) : status.withoutName;
}

std::string_view LastPart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    // The result points into `path` and must not outlive it. "C:x.twr" gives "x.twr", and a path
    // ending in a separator gives an empty view.
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

StatusText SavedStatus(const std::string& fileName, ReportType type, const SaveResult& saved) {
    // Tested before the file name is looked at, so this text names no file, whichever one was
    // saved into.
    if (!saved.propertiesKeyFound) {
        return Plain(MessageWith(messages::kStatusSavedDefaultsOnly, {TypeName(type)}));
    }
    return WithName(MessageWith(messages::kStatusSavedIn, {TypeName(type)}), fileName,
                    MessageWith(messages::kStatusSavedInChosenFile, {TypeName(type)}),
                    MessageWith(messages::kStatusSavedInStandardOutput, {TypeName(type)}));
}

StatusText LoadedStatus(ReportType type, const StepResult& loaded, RecordPolicy policy) {
    // With no changes the policy makes no difference to the text.
    if (loaded.changes == 0) {
        return Plain(MessageWith(messages::kStatusLoadChangedNothing, {TypeName(type)}));
    }
    return Plain(MessageWith(policy == RecordPolicy::InMemory ? messages::kStatusLoadedWithoutRecord
                                                              : messages::kStatusLoaded,
                             {Changes(loaded.changes), TypeName(type)}));
}

StatusText UndoneStatus(ReportType type, const StepResult& result,
                        const std::optional<UndoneLoad>& undone, RecordPolicy policy) {
    if (result.changes == 0) {
        return Plain(MessageWith(messages::kStatusUndoChangedNothing, {TypeName(type)}));
    }
    const std::string_view undoneText = policy == RecordPolicy::InMemory
                                            ? messages::kStatusUndoneWithoutRecord
                                            : messages::kStatusUndone;
    // Fills the type and the closing phrase but leaves the file name's "%s" standing where the
    // phrase has one; WithName splits the text there afterwards.
    const auto as = [&](std::string_view how) {
        return MessageWith(undoneText, {TypeName(type), how});
    };
    // Without a source to name, the text speaks of the last step only; `undone` must not be read
    // past this point when it is empty.
    if (!undone) {
        return Plain(as(messages::kStatusAsBeforeLastStep));
    }
    const bool before = undone->before;
    return WithName(as(before ? messages::kStatusAsBeforeLoadOf : messages::kStatusAsAfterLoadOf),
                    undone->source,
                    as(before ? messages::kStatusAsBeforeLoadOfChosenFile
                              : messages::kStatusAsAfterLoadOfChosenFile),
                    as(before ? messages::kStatusAsBeforeLoadOfStandardInput
                              : messages::kStatusAsAfterLoadOfStandardInput));
}

StatusText SaveFailedStatus() {
    return Plain(std::string(messages::kStatusNotSaved));
}

StatusText NothingChangedStatus() {
    return Plain(std::string(messages::kStatusNothingChanged));
}

StatusText PartlyChangedStatus(ReportType type, bool recordKept) {
    return Plain(MessageWith(
        recordKept ? messages::kStatusPartlyChangedRecordKept : messages::kStatusPartlyChanged,
        {TypeName(type)}));
}

StatusText RecoveredStatus(const std::vector<RecoveredStep>& recovered) {
    // True for each outcome other than PutBack, so a partial recovery counts as not all back.
    const auto notAllBack = [](const RecoveredStep& step) {
        return step.how != RecoveredStep::How::PutBack;
    };
    // A single step that was not put back gets a text for its own outcome; several steps with such
    // a one among them share a general text that names no type.
    if (recovered.size() == 1 && notAllBack(recovered[0])) {
        const std::string type = TypeName(recovered[0].type);
        switch (recovered[0].how) {
            case RecoveredStep::How::Partial:
                return Plain(MessageWith(messages::kStatusStepPartlyRecovered,
                                         {ActionName(recovered[0].action), type}));
            case RecoveredStep::How::SetAside:
                return Plain(MessageWith(messages::kStatusRecordSetAside, {type}));
            // PutBack cannot arrive here because of the condition above, so this covers the
            // outcomes without a case of their own.
            default:
                return Plain(MessageWith(messages::kStatusStepNotRecovered, {type}));
        }
    }
    if (std::any_of(recovered.begin(), recovered.end(), notAllBack)) {
        return Plain(std::string(messages::kStatusStepsNotAllRecovered));
    }
    if (recovered.size() == 1) {
        return Plain(MessageWith(messages::kStatusStepRecovered,
                                 {ActionName(recovered[0].action), TypeName(recovered[0].type)}));
    }
    // Here all steps were put back. Three types are joined as "A, B und C", two as "A und B"; a
    // type recovered twice is listed twice.
    std::string types;
    for (std::size_t i = 0; i < recovered.size(); ++i) {
        const char* joint = i == 0 ? "" : i + 1 == recovered.size() ? " und " : ", ";
        types += joint + TypeName(recovered[i].type);
    }
    return Plain(MessageWith(messages::kStatusStepsRecovered, {types}));
}

StatusText FolderNotTakenStatus(const std::string& folder) {
    const std::string withoutName(messages::kStatusFolderNotTakenWithoutName);
    // The same text serves for an empty name and for one without a last part, such as the drive
    // root "D:\".
    return WithName(std::string(messages::kStatusFolderNotTaken), folder, withoutName, withoutName);
}

}  // namespace tw::app
