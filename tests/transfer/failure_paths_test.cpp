// Every file and registry call of a save and of a load, failed in turn on purpose.
// For each: the operation stops with the message of the step that failed (or goes on,
// where that step's failure is ignored), no file handle and no key stays open, a save
// leaves an existing target as it was and no temporary file beside it, a load leaves
// exactly the writes made before the failing call, and the next operation on the same
// file succeeds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "fault_injection.h"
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

    void ExpectNothingOpen(const test::FaultyRegistryStore& store) {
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

std::string LineOf(const std::vector<std::string>& fields) {
    return test::Line(fields);
}

SaveExpectation ExpectedSave(const std::vector<Call>& calls, std::size_t n,
                             std::vector<std::string> lines) {
    const Call& failing = calls[n - 1];
    if (test::IsFileCall(failing.kind)) {
        return {EInOutError::MessageFor(CodeFor(failing.kind)), {}};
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
        return LineOf(fields);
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
        lines[slot] = LineOf(fields);
    }
    return {std::nullopt, lines};
}

TEST_F(FailurePathsTest, SaveAtEveryCall) {
    const std::string old = "the file as it was\r\n";
    test::TestRegistry registry;
    test::StoreTableLayout(registry);
    test::FaultyRegistryStore store(registry.Store(), plan);
    ReportTransfer transfer(store, files);

    plan.Disarm();
    test::WriteFileBytes(file, old);
    transfer.Save(file, ReportType::Table);
    const std::vector<Call> calls = plan.Calls();
    const std::string saved = test::ReadFileBytes(file);
    ASSERT_GT(calls.size(), 38u * 7);

    for (std::size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE(Describe(n, calls[n - 1]));
        test::WriteFileBytes(file, old);
        const SaveExpectation expected = ExpectedSave(calls, n, test::Lines(saved));

        plan.FailCall(n, CodeFor(calls[n - 1].kind));
        EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), expected.message);
        ASSERT_TRUE(plan.Calls().size() >= n && plan.Calls()[n - 1].failed)
            << "the save took another road";

        ExpectNothingOpen(store);
        if (expected.message) {
            EXPECT_EQ(test::ReadFileBytes(file), old);
        } else {
            EXPECT_EQ(test::Lines(test::ReadFileBytes(file)), expected.lines);
        }
        EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"layout.twr"});

        plan.Disarm();
        EXPECT_EQ(Outcome([&] { transfer.Save(file, ReportType::Table); }), std::nullopt);
        EXPECT_EQ(test::ReadFileBytes(file), saved);
        if (HasFailure()) {
            return;  // one case's report is enough to go on
        }
    }
}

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

TEST_F(FailurePathsTest, LoadAtEveryCall) {
    test::WriteFileBytes(file, test::ReadFileBytes(test::FixturePath("table-layout.twr")));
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

    for (std::size_t n = 1; n <= calls.size(); ++n) {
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
