// Every place in the code where a save, a load or an undo calls the file system or the
// registry, failed in turn on purpose (the first, a middle and the last call from each
// place).
// For each: the operation stops with the message of the step that failed (or goes on,
// where that step's failure is ignored or has another road), no file handle and no key
// stays open, a save leaves an existing target as it was and no temporary file behind
// (unless it failed while copying in place, or a replace stopped half-way and the
// temporary file is the one complete copy), a load or an undo leaves the registry as
// before it or as after it and its record folder as before or with its finished record,
// and the next operation on the same file succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "exception.h"
#include "fault_injection.h"
#include "file_conditions.h"
#include "folders.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "record_scratch.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"
#include "undo_records.h"

namespace tw {
namespace {

using test::Call;
using test::CallKind;

const std::string kHostTree = "Software\\VB and VBA Program Settings";

// The code a failing file call gives: a different one for each kind of call, so that
// the message shows which call it came from.
platform::IoCode CodeFor(CallKind kind) {
    switch (kind) {
        case CallKind::OpenForReading:
            return 2;
        case CallKind::OpenForWriting:
            return 5;
        case CallKind::Read:
            return 1117;
        case CallKind::Write:
            return 112;
        case CallKind::Close:
            return 1117;
        case CallKind::Flush:
            return 1784;
        case CallKind::SeekToStart:
            return 131;
        case CallKind::ProbeWriteTarget:
            return 32;
        case CallKind::ResolveFinalName:
            return 1;
        case CallKind::CreateTempFile:
            return 4;
        case CallKind::ReplaceTarget:
            return 5;
        case CallKind::CreateTempFileElsewhere:
            return 4;
        case CallKind::MoveReplacing:
            return 183;
        case CallKind::ListFiles:
            return 21;
        case CallKind::CreateFolder:
            return 123;
        case CallKind::NameExists:
            return 1920;
        case CallKind::CreateNewFile:
            return 80;
        case CallKind::OpenForUpdate:
            return 32;
        case CallKind::SeekTo:
            return 131;
        default:
            return 0;
    }
}

// The message an operation stops with; nullopt when it succeeds.
template <typename Operation>
std::optional<std::string> Outcome(Operation operation) {
    try {
        operation();
    } catch (const Exception& e) {
        return e.Message();
    }
    return std::nullopt;
}

std::string Describe(std::size_t n, const Call& call) {
    return "call " + std::to_string(n) + ": " + test::NameOf(call.kind) + " '" +
           call.subject.substr(0, 80) + "'" + (call.key.empty() ? "" : " in " + call.key);
}

// Which file a file call works on: the save's temporary file, or the target (or the
// file a load reads), or a standard stream.
std::string RoleOf(const std::string& subject) {
    if (subject.empty()) {
        return "a stream";
    }
    return subject.size() > 4 && subject.substr(subject.size() - 4) == ".tmp" ? "the temporary file"
                                                                              : "the file";
}

// The place in the code a call comes from: its kind, and the file it works on or, for
// the registry, which key it works on and which value (all slots count as one). Many
// calls come from one place: the 38 slots of a save, the lines of a load, the blocks of
// a file.
std::string SiteOf(const Call& call) {
    const bool properties = call.key == test::kTableProperties ||
                            (call.key.empty() && call.subject == test::kTableProperties);
    std::string site = test::NameOf(call.kind);
    if (test::IsFileCall(call.kind)) {
        site += " on " + RoleOf(call.subject);
    } else {
        site += properties ? " in the properties key" : " in an entry key";
        if (!properties && !call.key.empty()) {
            site += " '" + call.subject + "'";
        }
    }
    return site;
}

// The calls to fail in turn, counting from 1: of each site the first, a middle and the
// last of its calls.
std::vector<std::size_t> CallsToFail(const std::vector<Call>& calls) {
    std::map<std::string, std::vector<std::size_t>> bySite;
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        bySite[SiteOf(calls[n - 1])].push_back(n);
    }
    std::vector<std::size_t> chosen;
    for (const auto& [site, ns] : bySite) {
        for (const std::size_t n : {ns.front(), ns[ns.size() / 2], ns.back()}) {
            if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) {
                chosen.push_back(n);
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The eight fields of a line the save wrote (the fixture's fields hold no separator).
std::vector<std::string> FieldsOf(const std::string& line) {
    const std::string inner = line.substr(1, line.size() - 4);  // no quotes, no CR LF
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = inner.find("\",\"", start);
        fields.push_back(inner.substr(start, end - start));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 3;
    }
}

class FailurePathsTest : public ::testing::Test {
  protected:
    test::FaultPlan plan;
    test::FaultyFileSystem files{platform::SystemFiles(), plan};
    test::TempFolder folder;
    std::string file = folder / "layout.twr";

    void ExpectNothingOpen(const test::FaultyRegistryStore& store) const {
        EXPECT_EQ(files.OpenFiles(), 0) << "file handles left open";
        EXPECT_EQ(store.OpenKeys(), 0) << "keys left open";
    }
};

// ---- The save ----

// What the save makes of call `n` failing, given the calls of a save without failures
// and the lines it wrote: the message it stops with, or the lines it writes instead;
// and what the target holds after a failure.
struct SaveExpectation {
    std::optional<std::string> message;
    std::vector<std::string> lines;
    enum class Target { AsBefore, Short, Whole, Gone } target = Target::AsBefore;
    bool keepsTemporaryFile = false;
};

const std::vector<std::string> kDefaultAttributes = {"0", "", "2", "Comic Sans MS", "8"};

// The roads a save can take to its target: the temporary file beside it replaces it;
// or the finished temporary file is copied into it in place, because its folder takes
// no new file (the temporary file then lies in the system's temporary folder), because
// it cannot be replaced, or because it has a second name; or there is no target yet;
// or the replace stops half-way as ReplaceFileA may (target gone, or old file renamed
// away), and the temporary file is renamed once more.
enum class Road {
    Replace,
    NoFileBeside,
    NotReplaceable,
    HardLinked,
    NewTarget,
    StoppedTargetGone,
    StoppedOldRenamed
};

struct RoadCase {
    const char* label;
    Road road;
};

const RoadCase kRoads[] = {
    {"Replace", Road::Replace},
    {"NoFileBeside", Road::NoFileBeside},
    {"NotReplaceable", Road::NotReplaceable},
    {"HardLinked", Road::HardLinked},
    {"NewTarget", Road::NewTarget},
    {"StoppedTargetGone", Road::StoppedTargetGone},
    {"StoppedOldRenamed", Road::StoppedOldRenamed},
};

void PrintTo(const RoadCase& c, std::ostream* out) {
    *out << c.label;
}

// Sends the save down `road`, from a plan without failures.
void SetOut(test::FaultPlan& plan, Road road) {
    plan.Disarm();
    if (road == Road::NoFileBeside) {
        plan.FailEvery(CallKind::CreateTempFile, 5);
    } else if (road == Road::NotReplaceable) {
        plan.FailEvery(CallKind::ReplaceTarget, 32);
    } else if (road == Road::StoppedTargetGone) {
        plan.FailEvery(CallKind::ReplaceTarget, platform::kReplacementNotMoved);
    } else if (road == Road::StoppedOldRenamed) {
        plan.FailEvery(CallKind::ReplaceTarget, platform::kReplacementNotMovedOldRenamed);
    }
}

// A failing file call: what the save does of it, given whether the target had been
// opened for the copy in place already.
SaveExpectation ExpectedForFileCall(const Call& failing, bool targetOpened,
                                    std::vector<std::string> lines) {
    const std::string message = EInOutError::MessageFor(CodeFor(failing.kind));
    const bool onTemporary = RoleOf(failing.subject) == "the temporary file";
    switch (failing.kind) {
        case CallKind::ResolveFinalName:  // the name as given serves
        case CallKind::CreateTempFile:    // the temporary file goes elsewhere
        case CallKind::ReplaceTarget:     // the bytes are copied in place
            return {std::nullopt, lines};
        case CallKind::CreateTempFileElsewhere:  // the first refusal is reported
            return {EInOutError::MessageFor(5), {}};
        case CallKind::Close:
            // The temporary file is closed once its bytes are flushed and in place, or
            // when the save is over: nothing is lost then. The target's close ends the
            // copy in place.
            if (onTemporary) {
                return {std::nullopt, lines};
            }
            return {message, {}, SaveExpectation::Target::Whole};
        case CallKind::Flush:
            return {
                message,
                {},
                onTemporary ? SaveExpectation::Target::AsBefore : SaveExpectation::Target::Whole};
        case CallKind::MoveReplacing:  // the temporary file is kept: it is the one copy
            return {message, {}, SaveExpectation::Target::Gone, true};
        default:
            // Anything else fails the save; once the copy in place has opened the target,
            // only part of the new bytes may be in it.
            return {
                message,
                {},
                targetOpened ? SaveExpectation::Target::Short : SaveExpectation::Target::AsBefore};
    }
}

SaveExpectation ExpectedSave(const std::vector<Call>& calls, std::size_t n,
                             std::vector<std::string> lines) {
    const Call& failing = calls[n - 1];
    if (test::IsFileCall(failing.kind)) {
        bool targetOpened = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            targetOpened = targetOpened || calls[i].kind == CallKind::OpenForWriting;
        }
        return ExpectedForFileCall(failing, targetOpened, lines);
    }
    if (failing.kind == CallKind::FetchValue) {
        return {"Konnte Daten f\xFCr '" + failing.subject + "' nicht holen", {}};
    }
    // A failed open or query is a missing key or value: the save goes on with defaults.
    // The slot in hand is the one last asked for in the properties key.
    const bool inProperties =
        failing.key == test::kTableProperties || failing.subject == test::kTableProperties;
    int slot = -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (calls[i].kind == CallKind::QueryValue && calls[i].key == test::kTableProperties) {
            slot = std::stoi(calls[i].subject);
        }
    }
    auto keyless = [](const std::string& position) {
        std::vector<std::string> fields = {position, "", ""};
        fields.insert(fields.end(), kDefaultAttributes.begin(), kDefaultAttributes.end());
        return test::Line(fields);
    };
    if (failing.kind == CallKind::OpenKey && inProperties) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i] = keyless(std::to_string(i));
        }
    } else if (failing.kind == CallKind::QueryValue && inProperties) {
        lines[slot] = keyless(std::to_string(slot));
    } else {
        std::vector<std::string> fields = FieldsOf(lines[slot]);
        const char* names[] = {"Bold", "Caption", "ColWidth", "Font", "FontSize"};
        for (std::size_t i = 0; i < 5; ++i) {
            if (failing.kind == CallKind::OpenKey || failing.subject == names[i]) {
                fields[3 + i] = kDefaultAttributes[i];
            }
        }
        lines[slot] = test::Line(fields);
    }
    return {std::nullopt, lines};
}

bool CopiesInPlace(Road road) {
    return road == Road::NoFileBeside || road == Road::NotReplaceable || road == Road::HardLinked;
}

// The sweep fails only calls that a recorded run makes: a flush that the save no longer
// makes leaves nothing to fail. So the recorded run itself must show the flushes: the
// temporary file's after its last write and before it takes the target's name (or is
// copied into the target), and on a copy in place the target's after its last write and
// before it is closed.
void ExpectFlushesIn(const std::vector<Call>& calls, Road road) {
    const auto find = [&](std::size_t from, auto matches) {
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (matches(calls[i])) {
                return i;
            }
        }
        return calls.size();
    };
    const auto last = [&](CallKind kind, const std::string& role) {
        std::size_t found = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == kind && RoleOf(calls[i].subject) == role) {
                found = i;
            }
        }
        return found;
    };
    const std::string temporary = "the temporary file";
    const std::size_t lastWrite = last(CallKind::Write, temporary);
    ASSERT_LT(lastWrite, calls.size()) << "the lines go to a temporary file";
    const std::size_t flush = find(lastWrite, [&](const Call& call) {
        return call.kind == CallKind::Flush && RoleOf(call.subject) == temporary;
    });
    const std::size_t putInPlace = find(lastWrite, [](const Call& call) {
        return call.kind == CallKind::ReplaceTarget ||
               (call.kind == CallKind::OpenForWriting && RoleOf(call.subject) == "the file");
    });
    ASSERT_LT(putInPlace, calls.size());
    EXPECT_LT(flush, putInPlace) << "the temporary file is not flushed before it is put in place";
    if (!CopiesInPlace(road)) {
        return;
    }
    const std::size_t targetWrite = last(CallKind::Write, "the file");
    const std::size_t targetClose = last(CallKind::Close, "the file");
    ASSERT_LT(targetWrite, targetClose) << "the copy in place writes the target";
    const std::size_t targetFlush = find(targetWrite, [](const Call& call) {
        return call.kind == CallKind::Flush && RoleOf(call.subject) == "the file";
    });
    EXPECT_LT(targetFlush, targetClose) << "the target is not flushed after the copy in place";
}

class SaveFailurePaths : public FailurePathsTest, public testing::WithParamInterface<RoadCase> {
  protected:
    // The target as it is before each save of `road`: none for a new target, else the
    // old bytes, with a second name where the road needs one.
    void PrepareTarget(Road road) {
        std::filesystem::remove(link);
        std::filesystem::remove(test::OldNameOf(file));
        for (const std::string& entry : test::FolderEntries(folder.Path())) {
            std::filesystem::remove(folder.Path() / entry);  // a kept temporary file
        }
        if (road == Road::NewTarget) {
            return;
        }
        test::WriteFileBytes(file, kOld);
        if (road == Road::HardLinked) {
            std::filesystem::create_hard_link(file, link);
        }
    }

    // The target's folder after a save: the target (unless a save to a new name failed
    // before it was made, or a replace stopped with it gone), the hard link, the old
    // file under the name a stopped replace gave it, a kept temporary file.
    std::vector<std::string> ExpectedEntries(Road road, const SaveExpectation& expected,
                                             bool replaceReached) const {
        std::vector<std::string> entries;
        const bool noTarget = expected.target == SaveExpectation::Target::Gone ||
                              (road == Road::NewTarget && expected.message &&
                               expected.target == SaveExpectation::Target::AsBefore);
        if (!noTarget) {
            entries.push_back("layout.twr");
        }
        if (road == Road::HardLinked) {
            entries.push_back("link.twr");
        }
        if (road == Road::StoppedOldRenamed && replaceReached) {
            entries.push_back(std::filesystem::path(test::OldNameOf(file)).filename().string());
        }
        return entries;
    }

    SaveFailurePaths() { test::StoreTableLayout(registry); }

    const std::string kOld = "the file as it was\r\n";
    std::string link = folder / "link.twr";
    test::TempFolder systemTemp;
    test::RedirectedTempFolder redirected{systemTemp.Path().string()};
    test::TestRegistry registry;
    test::FaultyRegistryStore store{registry.Store(), plan};
    ReportTransfer transfer{store, files};
};

TEST_P(SaveFailurePaths, AtEveryCallSite) {
    const Road road = GetParam().road;

    PrepareTarget(road);
    SetOut(plan, road);
    ASSERT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), std::nullopt);
    const std::vector<Call> calls = plan.Calls();
    const std::string saved = test::ReadFileBytes(file);
    ASSERT_GT(calls.size(), 38u * 7);
    ExpectFlushesIn(calls, road);
    if (road == Road::HardLinked) {
        EXPECT_EQ(test::ReadFileBytes(link), saved) << "the second name sees the new bytes";
    }
    if (road == Road::StoppedOldRenamed) {
        EXPECT_EQ(test::ReadFileBytes(test::OldNameOf(file)), kOld);
    }

    for (const std::size_t n : CallsToFail(calls)) {
        const Call& toFail = calls[n - 1];
        if (toFail.kind == CallKind::CreateTempFile && road == Road::NoFileBeside) {
            continue;  // fails on every save of this road already
        }
        if (toFail.kind == CallKind::ReplaceTarget &&
            (road == Road::NotReplaceable || road == Road::StoppedTargetGone ||
             road == Road::StoppedOldRenamed)) {
            continue;
        }
        SCOPED_TRACE(Describe(n, toFail));
        PrepareTarget(road);
        const SaveExpectation expected = ExpectedSave(calls, n, test::Lines(saved));

        SetOut(plan, road);
        plan.FailCall(n, CodeFor(toFail.kind));
        const auto outcome = Outcome([&] { transfer.Save(file, ReportType::Table); });
        ASSERT_TRUE(plan.Calls().size() >= n && plan.Calls()[n - 1].failed)
            << "the save took another road";
        ExpectNothingOpen(store);

        std::string kept;  // a temporary file the message names
        const bool replaceReached =
            std::any_of(plan.Calls().begin(), plan.Calls().end(),
                        [](const Call& call) { return call.kind == CallKind::ReplaceTarget; });
        std::vector<std::string> entries = ExpectedEntries(road, expected, replaceReached);
        if (expected.keepsTemporaryFile) {
            ASSERT_TRUE(outcome.has_value());
            // The message names where the one complete copy lies.
            const std::string mark = "Die neue Datei liegt unter '";
            const auto at = outcome->find(mark);
            ASSERT_NE(at, std::string::npos) << *outcome;
            EXPECT_EQ(outcome->substr(0, at), *expected.message + ". ");
            kept = outcome->substr(at + mark.size(), outcome->size() - at - mark.size() - 1);
            EXPECT_EQ(test::ReadFileBytes(kept), saved);
            EXPECT_EQ(
                std::filesystem::status(kept).permissions() & std::filesystem::perms::owner_write,
                std::filesystem::perms::none)
                << "read-only, so that no save's sweep takes it";
            entries.push_back(std::filesystem::path(kept).filename().string());
            std::sort(entries.begin(), entries.end());
        } else {
            EXPECT_EQ(outcome, expected.message);
        }
        if (!expected.message) {
            EXPECT_EQ(test::Lines(test::ReadFileBytes(file)), expected.lines);
        } else if (expected.target == SaveExpectation::Target::Whole) {
            EXPECT_EQ(test::ReadFileBytes(file), saved);
        } else if (expected.target == SaveExpectation::Target::Short) {
            const std::string left = test::ReadFileBytes(file);
            EXPECT_EQ(left, saved.substr(0, left.size())) << "only part of the new bytes";
        } else if (expected.target == SaveExpectation::Target::Gone || road == Road::NewTarget) {
            EXPECT_FALSE(test::FileExists(file));
        } else {
            EXPECT_EQ(test::ReadFileBytes(file), kOld);
        }
        EXPECT_EQ(test::FolderEntries(folder.Path()), entries);
        EXPECT_EQ(test::FolderEntries(systemTemp.Path()), std::vector<std::string>{})
            << "a temporary file left in the system's temporary folder";

        // The next save goes through, and leaves a kept temporary file to the user.
        SetOut(plan, road);
        EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), std::nullopt);
        EXPECT_EQ(test::ReadFileBytes(file), saved);
        if (!kept.empty()) {
            EXPECT_EQ(test::ReadFileBytes(kept), saved);
            std::filesystem::permissions(kept, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            std::filesystem::remove(kept);
        }
        for (const std::string& entry : test::FolderEntries(folder.Path())) {
            EXPECT_EQ(entry.find(".tmp"), std::string::npos) << entry << " left behind";
        }
        if (HasFailure()) {
            return;  // one case's report is enough to go on
        }
    }
}

// A temporary file whose flush fails (a full disk or a share that reports a write only
// then) never takes the target's place, on any road: the save stops with the flush's
// error and the target is as it was. Asked of every flush, not of the recorded calls, so
// that a save which skipped the flush would pass here and fail.
TEST_P(SaveFailurePaths, AFailedFlushOfTheTemporaryFileLeavesTheTargetAsItWas) {
    const Road road = GetParam().road;
    PrepareTarget(road);

    SetOut(plan, road);
    plan.FailEvery(CallKind::Flush, CodeFor(CallKind::Flush));
    EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }),
              EInOutError::MessageFor(CodeFor(CallKind::Flush)));
    std::vector<std::string> flushed;
    for (const Call& call : plan.Calls()) {
        if (call.kind == CallKind::Flush) {
            flushed.push_back(RoleOf(call.subject));
        }
    }
    EXPECT_EQ(flushed, std::vector<std::string>{"the temporary file"});
    ExpectNothingOpen(store);
    if (road == Road::NewTarget) {
        EXPECT_FALSE(test::FileExists(file));
        EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{});
    } else {
        EXPECT_EQ(test::ReadFileBytes(file), kOld);
        const std::vector<std::string> entries =
            road == Road::HardLinked ? std::vector<std::string>{"layout.twr", "link.twr"}
                                     : std::vector<std::string>{"layout.twr"};
        EXPECT_EQ(test::FolderEntries(folder.Path()), entries);
    }
    EXPECT_EQ(test::FolderEntries(systemTemp.Path()), std::vector<std::string>{});
    plan.Disarm();
}

INSTANTIATE_TEST_SUITE_P(Roads, SaveFailurePaths, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- The load and the undo, each whole or not at all ----

// The record folder as a user's has it after 20 loads: 20 records of the table report, so
// that a step also removes the oldest, and a file of another name, which no step touches.
void PlantRecords(const test::RecordScratch& scratch) {
    std::filesystem::remove_all(scratch.Folder());
    std::filesystem::create_directories(scratch.Folder());
    for (int number = 1; number <= 20; ++number) {
        test::WriteFileBytes(
            scratch.InFolder(RecordFileName(ReportType::Table, number, {2024, 4, 1, 8, 0, number})),
            "alt\r\n");
    }
    test::WriteFileBytes(scratch.InFolder("Notiz.txt"), "mine\r\n");
}

// What a failing call makes of a step: the message it stops with; none where the step
// goes on (another road, or nothing lost); `kAnyRefusal` where the registry's refusal of a
// read may stop it with any message of a key or value ("Konnte ...") or let it go on.
const std::string kAnyRefusal = "any refusal";

std::optional<std::string> ExpectedStepMessage(const Call& failing, bool afterChanges,
                                               const std::string& record,
                                               const std::string& folder) {
    const std::string io = EInOutError::MessageFor(CodeFor(failing.kind));
    const bool onRecord = failing.subject.ends_with(".twu");
    switch (failing.kind) {
        case CallKind::CreateFolder:
            return "Ordner f\xFCr Sicherungen \"" + failing.subject + "\": " + io;
        case CallKind::ListFiles:
            // Pruning leaves what it cannot list for the next step.
            return afterChanges
                       ? std::nullopt
                       : std::optional("Ordner f\xFCr Sicherungen \"" + folder + "\": " + io);
        case CallKind::Close:
            // A record is closed once read whole or its state is flushed: nothing is lost.
            return onRecord ? std::nullopt : std::optional(io);
        case CallKind::CreateNewFile:
        case CallKind::Write:
        case CallKind::Flush:
        case CallKind::SeekTo:
            return "Sicherung \"" + record + "\": " + io;
        case CallKind::OpenForReading:
        case CallKind::Read:
            return onRecord ? "Sicherung \"" + failing.subject + "\": " + io : io;
        case CallKind::SetValue:
        case CallKind::SetStoredValue:
            return "Konnte Daten f\xFCr '" + failing.subject + "' nicht setzen";
        case CallKind::DeleteValue:
            return "Konnte Daten f\xFCr '" + failing.subject + "' nicht l\xF6schen";
        case CallKind::DeleteKey:
            return "Konnte Schl\xFCssel '" +
                   failing.subject.substr(failing.subject.rfind('\\') + 1) + "' nicht l\xF6schen";
        case CallKind::CreateKey:  // an entry key: the load fails at its first attribute
            return "Konnte Daten f\xFCr 'Bold' nicht setzen";
        case CallKind::ReadStoredValue:
            return "Konnte Daten f\xFCr '" + failing.subject + "' nicht holen";
        case CallKind::FlushKey:  // never marked finished: put back
            return "Die Registrierung lie\xDF sich nicht auf die Festplatte schreiben";
        default:
            return kAnyRefusal;
    }
}

// As the save's flushes: the sweep fails only calls that a recorded run makes, so the
// recorded run itself must show the record's: the record flushed after its last write and
// before the first registry write; the type's key flushed after the last registry write
// and before the record's state is rewritten; and that rewrite flushed.
void ExpectRecordFlushesIn(const std::vector<Call>& calls, const std::string& record) {
    const auto isRegistryWrite = [](const Call& call) {
        return call.kind == CallKind::CreateKey || call.kind == CallKind::SetValue ||
               call.kind == CallKind::SetStoredValue || call.kind == CallKind::DeleteValue ||
               call.kind == CallKind::DeleteKey;
    };
    const auto onRecord = [&](const Call& call, CallKind kind) {
        return call.kind == kind && call.subject == record;
    };
    std::size_t firstRegistryWrite = calls.size();
    std::size_t lastRegistryWrite = calls.size();
    std::size_t mark = calls.size();  // the seek to the record's state
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (isRegistryWrite(calls[i])) {
            firstRegistryWrite = std::min(firstRegistryWrite, i);
            lastRegistryWrite = i;
        }
        mark = onRecord(calls[i], CallKind::SeekTo) ? i : mark;
    }
    ASSERT_LT(firstRegistryWrite, calls.size());
    ASSERT_LT(mark, calls.size()) << "the record's state is rewritten";
    std::size_t lastRecordWrite = calls.size();
    for (std::size_t i = 0; i < firstRegistryWrite; ++i) {
        lastRecordWrite = onRecord(calls[i], CallKind::Write) ? i : lastRecordWrite;
    }
    ASSERT_LT(lastRecordWrite, calls.size()) << "the record is written before the registry";
    const auto anyBetween = [&](std::size_t from, std::size_t to, auto matches) {
        for (std::size_t i = from + 1; i < to && i < calls.size(); ++i) {
            if (matches(calls[i])) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(anyBetween(lastRecordWrite, firstRegistryWrite, [&](const Call& call) {
        return onRecord(call, CallKind::Flush);
    })) << "the record is not flushed before the first registry write";
    EXPECT_TRUE(anyBetween(lastRegistryWrite, mark, [&](const Call& call) {
        return call.kind == CallKind::FlushKey && call.subject == TypeKeyPath(ReportType::Table);
    })) << "the type's key is not flushed before the record is marked finished";
    std::size_t markWrite = calls.size();
    for (std::size_t i = mark + 1; i < calls.size() && markWrite == calls.size(); ++i) {
        markWrite = onRecord(calls[i], CallKind::Write) ? i : markWrite;
    }
    ASSERT_LT(markWrite, calls.size());
    EXPECT_TRUE(anyBetween(markWrite, calls.size(), [&](const Call& call) {
        return onRecord(call, CallKind::Flush);
    })) << "the record's mark is not flushed";
}

// A load, or the undo of a load, run with each of its call sites failing in turn: after
// each, the settings tree is as before the step or as after it, never between; the record
// folder holds the step's record, finished, or nothing new; nothing stays open; and the
// same step then succeeds.
TEST_F(FailurePathsTest, LoadAndUndoAtEveryCallSite) {
    // The host's layout and one line longer than a read block (64 KiB): the middle one of
    // the three reads ends inside that line.
    test::WriteFileBytes(file, test::ReadFileBytes(test::FixturePath("table-layout.twr")) +
                                   test::Line({"5", "Langtext", "1", "0", std::string(70'000, 'x'),
                                               "30", "Arial", "8"}));
    test::RecordScratch scratch;
    auto freshTree = [](test::TestRegistry& registry) {
        registry.CreateKey(test::kTableProperties);
        registry.SetString(test::kTableKey + "Titel", "ColWidth", "99");
    };
    for (const RecordAction action : {RecordAction::Load, RecordAction::Undo}) {
        SCOPED_TRACE(std::string(ActionName(action)));
        // A start: the lock, the steps over the faulty seams, and the step itself.
        auto run = [&](test::TestRegistry& registry) {
            test::FaultyRegistryStore store(registry.Store(), plan);
            std::optional<std::string> outcome;
            {
                InstanceLock lock(scratch.LockName(), 0);
                UndoRecords records(files, scratch.Place());
                LayoutSteps steps(lock, store, files, records);
                outcome = Outcome([&] {
                    if (action == RecordAction::Load) {
                        steps.Load(file, ReportType::Table, RecordPolicy::Required);
                    } else {
                        steps.Undo(ReportType::Table, RecordPolicy::Required);
                    }
                });
            }
            ExpectNothingOpen(store);
            return outcome;
        };
        // The tree and folder before the step: for an undo, after the load it undoes.
        auto prepare = [&](test::TestRegistry& registry) {
            freshTree(registry);
            PlantRecords(scratch);
            if (action == RecordAction::Undo) {
                InstanceLock lock(scratch.LockName(), 0);
                UndoRecords records(platform::SystemFiles(), scratch.Place());
                LayoutSteps(lock, registry.Store(), platform::SystemFiles(), records)
                    .Load(file, ReportType::Table, RecordPolicy::Required);
            }
        };

        std::vector<Call> calls;
        test::RegistryDump before;
        test::RegistryDump after;
        std::vector<std::string> entriesBefore;
        std::vector<std::string> entriesAfter;
        {
            test::TestRegistry registry;
            prepare(registry);
            before = registry.DumpAll(kHostTree);
            entriesBefore = test::FolderEntries(scratch.Folder());
            plan.Disarm();
            ASSERT_EQ(run(registry), std::nullopt);
            calls = plan.Calls();
            after = registry.DumpAll(kHostTree);
            entriesAfter = test::FolderEntries(scratch.Folder());
        }
        ASSERT_NE(before, after);
        const std::string record = scratch.InFolder(
            action == RecordAction::Load ? RecordFileName(ReportType::Table, 21, test::kMay1st)
                                         : RecordFileName(ReportType::Table, 22, test::kMay1st));
        ExpectRecordFlushesIn(calls, record);
        ASSERT_NE(std::find(entriesAfter.begin(), entriesAfter.end(),
                            std::filesystem::path(record).filename().string()),
                  entriesAfter.end());
        std::size_t firstWrite = calls.size();  // the step's first registry write
        for (std::size_t n = 1; n <= calls.size() && firstWrite == calls.size(); ++n) {
            const CallKind kind = calls[n - 1].kind;
            firstWrite = kind == CallKind::CreateKey || kind == CallKind::SetValue ||
                                 kind == CallKind::SetStoredValue ||
                                 kind == CallKind::DeleteValue || kind == CallKind::DeleteKey
                             ? n
                             : firstWrite;
        }

        for (const std::size_t n : CallsToFail(calls)) {
            const Call& toFail = calls[n - 1];
            SCOPED_TRACE(Describe(n, toFail));
            test::TestRegistry registry;
            prepare(registry);
            plan.FailCall(n, CodeFor(toFail.kind));
            const std::optional<std::string> outcome = run(registry);
            ASSERT_TRUE(plan.Calls().size() >= n && plan.Calls()[n - 1].failed)
                << "the step took another road";
            const std::optional<std::string> expected =
                ExpectedStepMessage(toFail, n > firstWrite, record, scratch.Folder());
            if (expected == kAnyRefusal) {
                EXPECT_TRUE(!outcome || outcome->starts_with("Konnte ")) << *outcome;
            } else {
                EXPECT_EQ(outcome, expected);
            }
            const test::RegistryDump tree = registry.DumpAll(kHostTree);
            if (outcome) {
                EXPECT_EQ(test::Differences(before, tree), std::vector<std::string>{});
                EXPECT_EQ(test::FolderEntries(scratch.Folder()), entriesBefore);
            } else {
                EXPECT_EQ(test::Differences(after, tree), std::vector<std::string>{});
                EXPECT_EQ(test::FolderEntries(scratch.Folder()).size(),
                          entriesAfter.size() + (toFail.kind == CallKind::ListFiles ? 1 : 0));
                UndoRecords records(platform::SystemFiles(), scratch.Place());
                EXPECT_EQ(records.ReadHeader(record).state, RecordState::Finished);
            }

            plan.Disarm();
            if (outcome) {
                EXPECT_EQ(run(registry), std::nullopt);
                EXPECT_EQ(test::Differences(after, registry.DumpAll(kHostTree)),
                          std::vector<std::string>{});
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

// ---- Memory running out ----
// Wherever an allocation fails, the operation stops with the out-of-memory message, or
// goes on where that step may fail (removing the leftovers of killed saves). A save
// leaves the old file as it was, or the whole new one, and no temporary file; a load
// leaves the registry as before it or as after it. (The stand-ins that count open handles allocate
// as they record, so here the operations run on the system's files and the test registry.)

const char* const kOutOfMemory = "Zu wenig Arbeitsspeicher";

// What an operation made of its `n`th allocation failing: its message (nullopt when it
// succeeded), and whether it came to that allocation at all.
struct AllocationOutcome {
    std::optional<std::string> message;
    bool reached = false;
};

template <typename Operation>
AllocationOutcome WithFailingAllocation(std::size_t n, Operation operation) {
    AllocationOutcome result;
    const test::FailingAllocation failing(n);
    result.message = Outcome(operation);
    result.reached = failing.Failed();
    return result;
}

TEST_F(FailurePathsTest, SaveAtEveryAllocation) {
    test::TestRegistry registry;
    test::StoreTableLayout(registry);
    ReportTransfer transfer(registry.Store());
    const std::string old = "the file as it was\r\n";
    test::WriteFileBytes(file, old);

    const std::string saved = test::ReadFileBytes(test::FixturePath("table-layout.twr"));
    std::size_t stopped = 0;
    for (std::size_t n = 1;; ++n) {
        test::WriteFileBytes(file, old);
        const auto [outcome, failed] =
            WithFailingAllocation(n, [&] { transfer.Save(file, ReportType::Table); });
        SCOPED_TRACE("allocation " + std::to_string(n));
        EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"layout.twr"});
        if (!failed || !outcome) {
            EXPECT_EQ(outcome, std::nullopt);
            EXPECT_EQ(test::ReadFileBytes(file), saved);
        } else {
            EXPECT_EQ(outcome, kOutOfMemory);
            EXPECT_EQ(test::ReadFileBytes(file), old);
            ++stopped;
        }
        if (!failed || HasFailure()) {
            break;
        }
    }
    EXPECT_GT(stopped, 38u) << "the save allocates at least once a slot";
}

// A load is whole or not at all also where memory runs out: the tree is as before it or
// as after it, whichever allocation fails.
TEST_F(FailurePathsTest, LoadAtEveryAllocation) {
    // Three lines whose fields all differ, the second as long as a read block.
    test::WriteFileBytes(file, test::Line({"0", "Nummer", "1", "1", "Nr.", "4", "Arial", "8"}) +
                                   test::Line({"1", "Titel", "2", "0", std::string(70000, 'T'),
                                               "30", "Times", "10"}) +
                                   test::Line({"2", "Preis", "3", "", "", "", "", ""}));
    test::RecordScratch scratch;
    auto freshTree = [](test::TestRegistry& registry) {
        registry.CreateKey(test::kTableProperties);
        registry.SetString(test::kTableKey + "Nummer", "Bold", "0");
    };
    const InstanceLock lock(scratch.LockName(), 0);
    UndoRecords records(platform::SystemFiles(), scratch.Place());
    auto load = [&](test::TestRegistry& registry) {
        LayoutSteps(lock, registry.Store(), platform::SystemFiles(), records)
            .Load(file, ReportType::Table, RecordPolicy::InMemory);
    };
    test::RegistryDump initial;
    test::RegistryDump loaded;
    {
        test::TestRegistry registry;
        freshTree(registry);
        initial = registry.DumpAll(kHostTree);
        load(registry);
        loaded = registry.DumpAll(kHostTree);
    }

    std::size_t stopped = 0;
    for (std::size_t n = 1;; ++n) {
        test::TestRegistry registry;
        freshTree(registry);
        const auto [outcome, failed] = WithFailingAllocation(n, [&] { load(registry); });
        SCOPED_TRACE("allocation " + std::to_string(n));
        const test::RegistryDump tree = registry.DumpAll(kHostTree);
        if (!failed || !outcome) {
            EXPECT_EQ(outcome, std::nullopt);
            EXPECT_EQ(tree, loaded);
        } else {
            EXPECT_EQ(outcome, kOutOfMemory);
            EXPECT_EQ(tree, initial) << "a load half made";
            ++stopped;
        }
        if (!failed || HasFailure()) {
            EXPECT_GT(stopped, 3u);
            return;
        }
    }
}

}  // namespace
}  // namespace tw
