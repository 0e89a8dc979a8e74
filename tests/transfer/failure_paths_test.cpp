// Every place in the code where a save or a load calls the file system or the registry,
// failed in turn on purpose (the first, a middle and the last call from each place).
// For each: the operation stops with the message of the step that failed (or goes on,
// where that step's failure is ignored), no file handle and no key stays open, a save
// leaves an existing target as it was and no temporary file beside it, a load leaves
// exactly the writes made before the failing call, and the next operation on the same
// file succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exception.h"
#include "fault_injection.h"
#include "file_conditions.h"
#include "line_helpers.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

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
        case CallKind::ProbeWriteTarget:
            return 32;
        case CallKind::CreateTempFile:
            return 4;
        case CallKind::ReplaceTarget:
            return 5;
        case CallKind::CreateTempFileElsewhere:
            return 4;
        case CallKind::CopyInPlace:
            return 112;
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

// The place in the code a call comes from: its kind, and for the registry which key it
// works on and which value (all slots count as one). Many calls come from one place:
// the 38 slots of a save, the lines of a load, the blocks of a file.
std::string SiteOf(const Call& call) {
    const bool properties = call.key == test::kTableProperties ||
                            (call.key.empty() && call.subject == test::kTableProperties);
    std::string site = test::NameOf(call.kind);
    if (!test::IsFileCall(call.kind)) {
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
// and the lines it wrote: the message it stops with, or the lines it writes instead.
struct SaveExpectation {
    std::optional<std::string> message;
    std::vector<std::string> lines;
};

const std::vector<std::string> kDefaultAttributes = {"0", "", "2", "Comic Sans MS", "8"};

// The roads a save can take to its target: the temporary file beside it replaces it;
// or the finished temporary file is copied into it in place, because its folder takes
// no new file (the temporary file then lies in the system's temporary folder), because
// it cannot be replaced, or because it has a second name; or there is no target yet.
enum class Road { Replace, NoFileBeside, NotReplaceable, HardLinked, NewTarget };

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
    }
}

std::optional<std::string> ExpectedFileMessage(const Call& failing) {
    switch (failing.kind) {
        case CallKind::CreateTempFile:  // then the temporary file goes elsewhere
        case CallKind::ReplaceTarget:   // then it is copied in place
            return std::nullopt;
        case CallKind::CreateTempFileElsewhere:  // then the first refusal is reported
            return EInOutError::MessageFor(5);
        default:
            return EInOutError::MessageFor(CodeFor(failing.kind));
    }
}

SaveExpectation ExpectedSave(const std::vector<Call>& calls, std::size_t n,
                             std::vector<std::string> lines) {
    const Call& failing = calls[n - 1];
    if (test::IsFileCall(failing.kind)) {
        return {ExpectedFileMessage(failing), lines};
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

class SaveFailurePaths : public FailurePathsTest, public testing::WithParamInterface<RoadCase> {
  protected:
    // The target as it is before each save of `road`: none for a new target, else the
    // old bytes, with a second name where the road needs one.
    void PrepareTarget(Road road) {
        std::filesystem::remove(link);
        if (road == Road::NewTarget) {
            std::filesystem::remove(file);
            return;
        }
        test::WriteFileBytes(file, kOld);
        if (road == Road::HardLinked) {
            std::filesystem::create_hard_link(file, link);
        }
    }
    // The target's folder after a save: the target, unless a save to a new name
    // failed, and the hard link.
    std::vector<std::string> ExpectedEntries(Road road, bool failed) const {
        if (road == Road::HardLinked) {
            return {"layout.twr", "link.twr"};
        }
        if (road == Road::NewTarget && failed) {
            return {};
        }
        return {"layout.twr"};
    }

    const std::string kOld = "the file as it was\r\n";
    std::string link = folder / "link.twr";
    test::TempFolder systemTemp;
    test::RedirectedTempFolder redirected{systemTemp.Path().string()};
};

TEST_P(SaveFailurePaths, AtEveryCallSite) {
    const Road road = GetParam().road;
    test::TestRegistry registry;
    test::StoreTableLayout(registry);
    test::FaultyRegistryStore store(registry.Store(), plan);
    ReportTransfer transfer(store, files);

    PrepareTarget(road);
    SetOut(plan, road);
    ASSERT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), std::nullopt);
    const std::vector<Call> calls = plan.Calls();
    const std::string saved = test::ReadFileBytes(file);
    ASSERT_GT(calls.size(), 38u * 7);
    if (road == Road::HardLinked) {
        EXPECT_EQ(test::ReadFileBytes(link), saved) << "the second name sees the new bytes";
    }

    for (const std::size_t n : CallsToFail(calls)) {
        if (test::IsFileCall(calls[n - 1].kind) &&
            ((road == Road::NoFileBeside && calls[n - 1].kind == CallKind::CreateTempFile) ||
             (road == Road::NotReplaceable && calls[n - 1].kind == CallKind::ReplaceTarget))) {
            continue;  // fails on every save of this road already
        }
        SCOPED_TRACE(Describe(n, calls[n - 1]));
        PrepareTarget(road);
        const SaveExpectation expected = ExpectedSave(calls, n, test::Lines(saved));

        SetOut(plan, road);
        plan.FailCall(n, CodeFor(calls[n - 1].kind));
        EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), expected.message);
        ASSERT_TRUE(plan.Calls().size() >= n && plan.Calls()[n - 1].failed)
            << "the save took another road";

        ExpectNothingOpen(store);
        if (!expected.message) {
            EXPECT_EQ(test::Lines(test::ReadFileBytes(file)), expected.lines);
        } else if (road == Road::NewTarget) {
            EXPECT_FALSE(test::FileExists(file));
        } else {
            EXPECT_EQ(test::ReadFileBytes(file), kOld);
        }
        EXPECT_EQ(test::FolderEntries(folder.Path()),
                  ExpectedEntries(road, expected.message.has_value()));
        EXPECT_EQ(test::FolderEntries(systemTemp.Path()), std::vector<std::string>{})
            << "a temporary file left in the system's temporary folder";

        SetOut(plan, road);
        EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), std::nullopt);
        EXPECT_EQ(test::ReadFileBytes(file), saved);
        if (HasFailure()) {
            return;  // one case's report is enough to go on
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, SaveFailurePaths, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- The load ----

// A key's path as the registry keeps it: without empty key names (a trailing or
// doubled backslash).
std::string KeyPath(const std::string& path) {
    std::string kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            kept += (kept.empty() ? "" : "\\") + path.substr(start, end - start);
        }
        start = end + 1;
    }
    return kept;
}

// The settings tree as the calls in front of call `n` of a load left it: keys created
// and values set, from what the tree held before.
test::RegistryDump TreeAfterCallsBefore(test::RegistryDump tree, const std::vector<Call>& calls,
                                        std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Call& call = calls[i];
        if (call.kind == CallKind::CreateKey) {
            const std::string path = KeyPath(call.subject);
            for (std::size_t end = path.find('\\', kHostTree.size() + 1);;
                 end = path.find('\\', end + 1)) {
                tree[path.substr(0, end)];
                if (end == std::string::npos) {
                    break;
                }
            }
        } else if (call.kind == CallKind::SetValue) {
            tree[KeyPath(call.key)][call.subject] = test::RawValue{call.type, call.data};
        }
    }
    return tree;
}

std::string ExpectedLoadMessage(const Call& failing) {
    switch (failing.kind) {
        case CallKind::OpenKey:  // the properties key: the first slot write fails
            return "Konnte Daten f\xFCr '0' nicht setzen";
        case CallKind::CreateKey:  // an entry key: its first attribute write fails
            return "Konnte Daten f\xFCr 'Bold' nicht setzen";
        case CallKind::SetValue:
            return "Konnte Daten f\xFCr '" + failing.subject + "' nicht setzen";
        default:
            return EInOutError::MessageFor(CodeFor(failing.kind));
    }
}

TEST_F(FailurePathsTest, LoadAtEveryCallSite) {
    // The host's layout and one line longer than a read block (64 KiB): the middle one of
    // the three reads ends inside that line, where a failed read must stop the load
    // before the partial line is written.
    test::WriteFileBytes(file, test::ReadFileBytes(test::FixturePath("table-layout.twr")) +
                                   test::Line({"5", "Langtext", "1", "0", std::string(70'000, 'x'),
                                               "30", "Arial", "8"}));
    auto run = [&](test::TestRegistry& registry) {
        test::FaultyRegistryStore store(registry.Store(), plan);
        ReportTransfer transfer(store, files);
        const auto outcome = Outcome([&] { transfer.Load(file, ReportType::Table); });
        ExpectNothingOpen(store);
        return outcome;
    };
    auto freshTree = [](test::TestRegistry& registry) {
        registry.CreateKey(test::kTableProperties);
        registry.SetString(test::kTableKey + "Titel", "ColWidth", "99");
    };

    std::vector<Call> calls;
    test::RegistryDump initial;
    test::RegistryDump loaded;
    {
        test::TestRegistry registry;
        freshTree(registry);
        initial = registry.DumpAll(kHostTree);
        plan.Disarm();
        ASSERT_EQ(run(registry), std::nullopt);
        calls = plan.Calls();
        loaded = registry.DumpAll(kHostTree);
    }
    ASSERT_GT(calls.size(), 38u * 7);

    for (const std::size_t n : CallsToFail(calls)) {
        SCOPED_TRACE(Describe(n, calls[n - 1]));
        test::TestRegistry registry;
        freshTree(registry);

        plan.FailCall(n, CodeFor(calls[n - 1].kind));
        EXPECT_EQ(run(registry), ExpectedLoadMessage(calls[n - 1]));
        ASSERT_TRUE(plan.Calls().size() >= n && plan.Calls()[n - 1].failed)
            << "the load took another road";
        EXPECT_EQ(
            test::Differences(TreeAfterCallsBefore(initial, calls, n), registry.DumpAll(kHostTree)),
            std::vector<std::string>{});

        plan.Disarm();
        EXPECT_EQ(run(registry), std::nullopt);
        EXPECT_EQ(test::Differences(loaded, registry.DumpAll(kHostTree)),
                  std::vector<std::string>{});
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace tw
