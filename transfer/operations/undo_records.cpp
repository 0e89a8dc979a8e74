// The undo records' folder: names and numbers, writing a record whole before a step's
// first write, reading one back, marking and pruning.
#include "undo_records.h"

#include <algorithm>
#include <utility>

#include "folders.h"
#include "operations_messages.h"
#include "padded_number.h"
#include "text_file.h"

namespace tw {
namespace {

// Keeps one user's undo records as numbered files in one folder: it creates, finds, reads, marks,
// sets aside and prunes them. A record's type and number are found from its file name alone, so
// RecordFileName and RecordNumber must change together. Create writes a record as open and hands
// it back still held, so that the step can mark it through the same handle; a record left by
// another step is marked by name. Reading goes through Parse, whose verdict ReadHeader and Read
// turn into a result or an ERecordError. The UndoRecords methods that change files take the
// InstanceLock, because choosing the next number and then creating the file is not one indivisible
// act.
constexpr std::string_view kProgramFolder = "TW-ReportDef-Saver";
constexpr std::string_view kRecordFolder = "Sicherungen";
constexpr std::string_view kExtension = ".twu";
// The least number of digits: shorter numbers are padded with zeros, longer ones are written in
// full.
constexpr std::size_t kNumberDigits = 6;
// Numbers of more digits are never ours: no user makes that many records.
constexpr std::size_t kMostNumberDigits = 18;
// "_JJJJ-MM-TT_hh-mm-ss": digits where this has a 9.
constexpr std::string_view kStampShape = "_9999-99-99_99-99-99";
// A record goes to the disk in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string ApplicationDataFolder(const std::optional<std::u16string>& environment,
                                  const std::function<std::optional<std::u16string>()>& shellFolder,
                                  const platform::PathNameConversion& conversion) {
    std::optional<std::u16string> folder = environment;
    // An empty variable counts as a missing one; otherwise the records' path would be built on an
    // empty name.
    if (!folder || folder->empty()) {
        folder = shellFolder();
    }
    if (!folder || folder->empty()) {
        throw ERecordError(std::string(messages::kNoRecordFolder));
    }
    // The file calls here take narrow path names, so a folder that the ANSI code page cannot
    // express is refused rather than approximated, which could name another folder.
    std::optional<std::string> ansi = platform::AnsiPathName(*folder, conversion);
    if (!ansi) {
        throw ERecordError(
            MessageWith(messages::kRecordFolderNameUnfit,
                        {ShownInAnsiCodePage(*folder), std::to_string(AnsiCodePage())}));
    }
    return *ansi;
}

RecordPlace UserRecordPlace() {
    // The folder is looked up inside the lambda, so a missing one raises at first use and not
    // while the place is built. The two members not given here, origin and stillRunning, keep
    // their defaults.
    return RecordPlace{[] {
                           return ApplicationDataFolder(
                               platform::EnvironmentVariable("LOCALAPPDATA"),
                               platform::ShellLocalAppDataFolder);
                       },
                       platform::LocalTimeNow};
}

std::string RecordFileName(ReportType type, unsigned long long number,
                           const platform::LocalTime& time) {
    // For the type name Tabelle, number 12 gives Tabelle_000012_2024-05-01_09-05-07.twu. The time
    // is joined with hyphens since Windows allows no colon in a file name.
    return std::string(OptionName(type)) + "_" + PaddedNumber(number, kNumberDigits) + "_" +
           PaddedNumber(time.year, 4) + "-" + PaddedNumber(time.month, 2) + "-" +
           PaddedNumber(time.day, 2) + "_" + PaddedNumber(time.hour, 2) + "-" +
           PaddedNumber(time.minute, 2) + "-" + PaddedNumber(time.second, 2) +
           std::string(kExtension);
}

std::optional<unsigned long long> RecordNumber(std::string_view name, ReportType type) {
    const std::string prefix = std::string(OptionName(type)) + "_";
    // The length is checked first: it keeps the subtraction that yields the digit count from
    // wrapping below zero, and keeps prefix and extension from overlapping.
    if (name.size() < prefix.size() + kNumberDigits + kStampShape.size() + kExtension.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kExtension.size()) != kExtension) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(prefix.size());
    rest.remove_suffix(kExtension.size());
    // The stamp has a fixed length, so whatever stands before it is the number:
    // 000012_2024-05-01_09-05-07 has 26 characters, less 20 for the stamp leaves 6 digits.
    const std::size_t digits = rest.size() - kStampShape.size();
    if (digits < kNumberDigits || digits > kMostNumberDigits) {
        return std::nullopt;
    }
    const std::string_view stamp = rest.substr(digits);
    for (std::size_t i = 0; i < kStampShape.size(); ++i) {
        // Only the shape is compared, not the calendar: a month of 99 passes, which does no harm
        // to the order, as that comes from the number.
        if (kStampShape[i] == '9' ? !IsDigit(stamp[i]) : stamp[i] != kStampShape[i]) {
            return std::nullopt;
        }
    }
    unsigned long long number = 0;
    for (const char digit : rest.substr(0, digits)) {
        if (!IsDigit(digit)) {
            return std::nullopt;
        }
        // Cannot overflow: at most 18 digits get this far, and 64 bits hold every number of 19
        // digits up to about 18 times 10 to the 18th.
        number = number * 10 + static_cast<unsigned>(digit - '0');
    }
    // Six digits with leading zeros, or as many as the number has beyond them.
    if (number == 0 || (digits > kNumberDigits && rest[0] == '0')) {
        // Each number thus has one spelling: 000012 and 1000000 are taken, 0000012 is not. Zero is
        // refused because numbering starts at 1.
        return std::nullopt;
    }
    return number;
}

std::optional<ReportType> RecordType(std::string_view name) {
    // Both kinds of slash end a folder part, so a full path and a bare file name give the same
    // answer.
    const std::size_t slash = name.find_last_of("\\/");
    const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
    for (const ReportType type : kReportTypes) {
        if (RecordNumber(leaf, type)) {
            return type;
        }
    }
    return std::nullopt;
}

OpenRecord::OpenRecord(platform::FileSystem& files, std::string name, platform::FileHandle file,
                       std::size_t stateAt)
    : files_(files), name_(std::move(name)), file_(std::move(file)), stateAt_(stateAt) {}

OpenRecord::~OpenRecord() {
    // Also covers a step that leaves by an exception: the file is let go, and the state stays as
    // last marked.
    Close();
}

void OpenRecord::Close() noexcept {
    if (file_.IsHeld()) {
        files_.Close(file_);
    }
}

void OpenRecord::Mark(RecordState state) {
    const std::string_view text = StateText(state);
    // Seek, write and flush each run only if the step before succeeded, so the code reported is
    // that of the first failure. The text has the same length for every state, so it covers the
    // old one exactly and moves nothing behind it.
    platform::IoCode code = files_.SeekTo(file_, stateAt_);
    if (code == 0) {
        code = files_.Write(file_, text.data(), text.size());
    }
    if (code == 0) {
        code = files_.Flush(file_);
    }
    if (code != 0) {
        throw ERecordError(
            MessageWith(messages::kRecordFailed, {name_, EInOutError::MessageFor(code)}));
    }
}

UndoRecords::UndoRecords(platform::FileSystem& files, RecordPlace place)
    : files_(files), place_(std::move(place)) {}

void UndoRecords::Raise(const std::string& name, int code) const {
    throw ERecordError(MessageWith(messages::kRecordFailed, {name, EInOutError::MessageFor(code)}));
}

std::string UndoRecords::Folder() {
    // Only builds the path; the folders are made by Create, so merely looking for records leaves
    // no empty folders behind.
    return platform::JoinPath(platform::JoinPath(place_.applicationData(), kProgramFolder),
                              kRecordFolder);
}

std::vector<std::string> UndoRecords::NewestFirst(ReportType type) {
    std::vector<std::string> names;
    for (Numbered& record : Listed(Folder(), type)) {
        names.push_back(std::move(record.name));
    }
    return names;
}

// The records of `type` in `folder`, full names, the highest number first.
std::vector<UndoRecords::Numbered> UndoRecords::Listed(const std::string& folder, ReportType type) {
    std::vector<std::string> names;
    const platform::IoCode code = files_.ListFiles(folder, names);
    // 2 and 3 are the Windows codes for a file and a path not found.
    if (code != 0 && code != 2 && code != 3) {  // no folder yet: no records
        throw ERecordError(
            MessageWith(messages::kRecordFolderFailed, {folder, EInOutError::MessageFor(code)}));
    }
    std::vector<Numbered> records;
    for (const std::string& name : names) {
        // Names that do not fit the pattern for this type are passed over, so records of other
        // types, those set aside and foreign files are neither counted nor pruned.
        if (const auto number = RecordNumber(name, type)) {
            records.push_back(Numbered{*number, platform::JoinPath(folder, name)});
        }
    }
    std::sort(records.begin(), records.end(), [](const Numbered& left, const Numbered& right) {
        // Compared as numbers, since as text 1000000 would sort below 999999.
        return left.number > right.number;
    });
    return records;
}

std::unique_ptr<OpenRecord> UndoRecords::Create(const InstanceLock&, ReportType type,
                                                RecordAction action, const std::string& source,
                                                const std::vector<Change>& changes) {
    const std::string programFolder = platform::JoinPath(place_.applicationData(), kProgramFolder);
    const std::string folder = platform::JoinPath(programFolder, kRecordFolder);
    // The outer folder comes first, as the inner one cannot be made without it.
    for (const std::string& each : {programFolder, folder}) {
        if (const platform::IoCode code = files_.CreateFolder(each); code != 0) {
            throw ERecordError(
                MessageWith(messages::kRecordFolderFailed, {each, EInOutError::MessageFor(code)}));
        }
    }
    const std::vector<Numbered> existing = Listed(folder, type);
    if (!existing.empty() && existing.front().number >= kHighestRecordNumber) {
        // A number beyond the pattern would make a record that no search finds.
        throw ERecordError(
            MessageWith(messages::kRecordNumbersUsedUp,
                        {OptionName(type), folder, std::to_string(kHighestRecordNumber),
                         existing.front().name}));
    }
    // One above the highest, so gaps are not filled: after 3 and 7 comes 8. If the highest record
    // is removed, its number is given out again.
    const unsigned long long number = existing.empty() ? 1 : existing.front().number + 1;
    const UndoRecordHeader header{type,         action,          source,
                                  place_.now(), place_.origin(), RecordState::Open};
    // The name takes its time from the header, so that the clock is asked once and the two cannot
    // differ by a second.
    const std::string name = platform::JoinPath(folder, RecordFileName(type, number, header.time));

    platform::FileHandle file;
    // On failure nothing is removed: a file already standing under this name belongs to someone
    // else.
    if (const platform::IoCode code = files_.CreateNewFile(name, file); code != 0) {
        Raise(name, code);
    }
    // Written whole and flushed, or nothing is left of it.
    std::size_t stateAt = 0;
    // stateAt is an offset into this text, and equally into the file because the header is written
    // first, from byte 0.
    std::string text = RecordHeaderText(header, stateAt);
    platform::IoCode code = 0;
    // The first failure sticks in code and later pieces are not written. The text is emptied even
    // then, so that a long list of changes does not pile up in memory.
    const auto writeOut = [&] {
        if (code == 0) {
            code = files_.Write(file, text.data(), text.size());
        }
        text.clear();
    };
    for (const Change& change : changes) {
        text += RecordEntryLine(change, type);
        // Tested after a whole line is added, so a piece ends at a line end and may exceed the
        // size by part of one entry.
        if (text.size() >= kWriteChunk) {
            writeOut();
        }
    }
    // The count lets the parser tell a whole record from one that lost entries.
    text += RecordEndLine(changes.size());
    writeOut();
    if (code == 0) {
        code = files_.Flush(file);
    }
    if (code != 0) {
        // Closed before it is removed, since Windows does not remove a file held open this way.
        files_.Close(file);
        files_.RemoveFileQuietly(name);
        Raise(name, code);
    }
    return std::make_unique<OpenRecord>(files_, name, std::move(file), stateAt);
}

namespace {

[[noreturn]] void RaiseNotWhole(const std::string& name) {
    throw ERecordError(MessageWith(messages::kRecordIncomplete, {name}));
}

}  // namespace

std::string RecordRefusal(const std::string& name, const RecordParser& parser) {
    if (parser.Current() == RecordParser::Verdict::NotOurs) {
        return MessageWith(messages::kNotOurRecord, {name});
    }
    const std::string line = std::to_string(parser.FirstWrongLine());
    // A parser still going when it is refused has run out of lines, so it gets the same message as
    // a record cut short.
    if (parser.Current() == RecordParser::Verdict::Going ||
        (parser.Current() == RecordParser::Verdict::Broken && parser.CutShort())) {
        return MessageWith(messages::kRecordLineMissing, {name, line});
    }
    return MessageWith(messages::kRecordLineBroken, {name, line});
}

// Until the parser has the header (`headerOnly`), finds the file not ours, or the file
// ends.
RecordParser UndoRecords::Parse(const std::string& name, bool headerOnly) {
    // A name outside the pattern gives no type, and the parser then has none to hold the header
    // against.
    RecordParser parser(RecordType(name));
    TextFile file(files_);
    try {
        file.Bind(name);
        file.OpenForReading();
        file.IOTest();
        std::string longLine;
        for (;;) {
            const bool atEnd = file.EndOfFile();
            file.IOTest();
            // Stands before the test for the end: a file that stops right after its header must
            // not reach End, which would call it cut short although the header is all that was
            // asked for.
            if (headerOnly && parser.HeaderRead()) {
                break;
            }
            if (atEnd) {
                parser.End();
                break;
            }
            const std::string_view line = file.ReadLine(longLine);
            file.IOTest();
            // A broken line does not stop the reading; the parser keeps the number of the first
            // wrong one for the message.
            if (parser.Take(line) == RecordParser::Verdict::NotOurs) {
                break;
            }
        }
        file.Release();
    } catch (const EInOutError& e) {
        throw ERecordError(MessageWith(messages::kRecordFailed, {name, e.Message()}));
    }
    return parser;
}

UndoRecordHeader UndoRecords::ReadHeader(const std::string& name) {
    const RecordParser parser = Parse(name, true);
    // Says nothing about the entries: a record cut short after its header passes here and is
    // refused by Read.
    if (!parser.HeaderRead() || parser.Current() != RecordParser::Verdict::Going) {
        throw ERecordError(RecordRefusal(name, parser));
    }
    return parser.Header();
}

UndoRecord UndoRecords::Read(const std::string& name) {
    RecordParser parser = Parse(name, false);
    if (parser.Current() != RecordParser::Verdict::Whole) {
        throw ERecordError(RecordRefusal(name, parser));
    }
    // The header is copied and the entries are moved out of the parser, which ends with this call.
    return UndoRecord{parser.Header(), std::move(parser.Entries())};
}

// Only where the file's header is exactly the one read, so that the state is written
// where it stands.
void UndoRecords::Mark(const InstanceLock&, const std::string& name, RecordState state) {
    std::size_t stateAt = 0;
    // The header is rebuilt from what was parsed to learn the offset of the state, which the
    // parser does not report.
    const std::string header = RecordHeaderText(ReadHeader(name), stateAt);
    platform::FileHandle file;
    platform::IoCode code = files_.OpenForUpdate(name, file);
    std::string found(header.size(), '\0');
    std::size_t got = 0;
    // A read may bring less than asked: for 300 bytes, 200 and then 100 make two rounds. piece
    // starts at 1 to let the loop begin, and a read of 0 bytes means the end of the file and stops
    // it.
    for (std::size_t piece = 1; code == 0 && got < found.size() && piece > 0; got += piece) {
        code = files_.Read(file, found.data() + got, found.size() - got, piece);
    }
    // The bytes before the state must match the rebuilt ones; otherwise the offset could point
    // elsewhere and the marking would overwrite other data. The state itself is left out of the
    // comparison.
    if (code == 0 && (got != header.size() || found.compare(0, stateAt, header, 0, stateAt) != 0)) {
        files_.Close(file);
        RaiseNotWhole(name);
    }
    if (code == 0) {
        // Takes over the handle and closes it at the end of this block, also where Mark raises.
        OpenRecord record(files_, name, std::move(file), stateAt);
        record.Mark(state);
        return;
    }
    files_.Close(file);
    Raise(name, code);
}

void UndoRecords::Remove(const InstanceLock&, const std::string& name) {
    // A failure is not reported; a record that stays is met again by the next listing.
    files_.RemoveFileQuietly(name);
}

std::string UndoRecords::SetAside(const InstanceLock&, const std::string& name) {
    constexpr std::string_view kSetAside = ".abgelehnt";
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // X.twu becomes X.twu.abgelehnt, then X.twu.2.abgelehnt, up to 100. The changed extension
        // is what makes RecordNumber refuse the name.
        const std::string aside =
            name + (attempt == 1 ? "" : "." + std::to_string(attempt)) + std::string(kSetAside);
        bool taken = false;
        if (const platform::IoCode code = files_.NameExists(aside, taken); code != 0) {
            Raise(name, code);
        }
        // The move replaces its target, so a free name is looked for first to keep an earlier
        // record set aside from being lost.
        if (!taken) {
            if (const platform::IoCode code = files_.MoveReplacing(name, aside); code != 0) {
                Raise(name, code);
            }
            return aside;
        }
    }
    throw ERecordError(MessageWith(messages::kNoNameToSetAside, {name}));
}

void UndoRecords::Prune(const InstanceLock& lock, ReportType type) noexcept {
    try {
        const std::vector<std::string> records = NewestFirst(type);
        // Of 23 records, those at 20, 21 and 22 go, the three with the lowest numbers. Their state
        // is not looked at.
        for (std::size_t at = kRecordsKept; at < records.size(); ++at) {
            Remove(lock, records[at]);
        }
    } catch (...) {
        // Left for the next step.
    }
}

std::optional<std::string> UndoRecords::NewestToUndo(ReportType type) {
    for (const std::string& name : NewestFirst(type)) {
        // With 12 rolled back and 11 finished, the answer is 11. Open and partial records are
        // returned too, so the caller must look at the state. An unreadable header raises instead
        // of being skipped, so that no older step is undone ahead of a newer one.
        if (ReadHeader(name).state != RecordState::RolledBack) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace tw
