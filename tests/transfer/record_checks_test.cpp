// Records crafted by hand (planted, copied, damaged) are checked before any of them is
// applied: each is applied where it holds only what a record of the type may hold, and
// refused whole otherwise, by the recovery at a start (set aside, said once) and by an
// undo (refused, naming the file and its first wrong line). Either way, every registry
// write of the step lies at or below the type's key, whatever the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exception.h"
#include "fault_injection.h"
#include "layout_steps.h"
#include "record_scratch.h"
#include "table_layout_fixture.h"
#include "test_registry.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::CallKind;

const std::string kTypeKey = TypeKeyPath(ReportType::Table);
// The leaf says "Tabelle", so a header that claims ReportType::List contradicts the name it is
// planted under.
const std::string kRecordLeaf = "Tabelle_000001_2024-05-01_09-05-07.twu";

// Two digits a byte, upper case: "Alt" with its closing NUL becomes "416C7400". The casts to
// unsigned char matter for bytes from 0x80 up, which as a signed char would give a negative index
// into the digits.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

// A record's header as this computer writes it, for a process that is gone (its id with
// another start time), in `state`, claiming `type`.
std::string Header(RecordState state, ReportType type = ReportType::Table) {
    UndoRecordHeader header;
    header.type = type;
    header.source = "C:\\Vorlage.twr";
    header.time = test::kMay1st;
    header.origin = platform::ThisProcessOrigin();
    header.origin.started += 1;
    header.state = state;
    std::size_t stateAt = 0;
    return RecordHeaderText(header, stateAt);
}

// The entry that puts Titel's Caption back to "Alt" (REG_SZ).
std::string CaptionEntry(const std::string& key = "Titel", const std::string& name = "Caption",
                         const std::string& type = "1", const std::string& data = Hex("Alt\0"s)) {
    // Key and name are turned to hex here, but `type` and `data` go in as they are, so that a case
    // can pass text no proper record holds, such as type "-1" or the three digits "414". The s
    // suffix on the default data keeps the NUL, which a plain literal would lose on its way into a
    // std::string.
    return "Wert " + Hex(key) + " " + Hex(name) + " 1 " + type + " " + data + "\r\n";
}

// A key that existed before, to be there again (put back in reverse: before its values).
std::string KeyEntry(const std::string& key) {
    // The ü is the single byte FC, as in Windows-1252, not the two bytes of UTF-8. The escape ends
    // by itself, since the "s" behind it is no hex digit.
    return "Schl\xFCssel " + Hex(key) + " 1\r\n";
}

// One planted file and what is to become of it. Both tests run through the same cases, so an
// expectation here holds for the recovery and the undo alike. `wrongLine` is read only where
// `applied` is false; the applied cases carry 0.
struct Crafted {
    const char* what;
    std::string entries;    // the lines between header and end line
    std::string end;        // the end line; "" for none (cut)
    ReportType claimed;     // the type the header claims
    bool applied;           // else refused whole
    std::size_t wrongLine;  // where refused: the first wrong line
};

std::vector<Crafted> Cases() {
    const std::string one = "Ende 1\r\n";
    return {
        {"a plain record", CaptionEntry(), one, ReportType::Table, true, 0},
        {"a key with a leading backslash (from HKEY_CURRENT_USER)",
         CaptionEntry("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Evil", "1",
                      Hex("calc.exe\0"s)),
         one, ReportType::Table, false, 11},
        {"'..' as a key's name: a plain key below the type's", CaptionEntry("..") + KeyEntry(".."),
         "Ende 2\r\n", ReportType::Table, true, 0},
        {"another type in the header than in the name", CaptionEntry(), one, ReportType::List,
         false, 3},
        {"a wrong count", CaptionEntry(), "Ende 2\r\n", ReportType::Table, false, 12},
        {"cut short: no end line", CaptionEntry(), "", ReportType::Table, false, 12},
        {"odd hex", CaptionEntry("Titel", "Caption", "1", "414"), one, ReportType::Table, false,
         11},
        {"a name of 100,000 bytes", CaptionEntry("Titel", std::string(100'000, 'N')), one,
         ReportType::Table, false, 11},
        {"a value of 10 MB (the registry keeps values as large)",
         CaptionEntry("Titel", "Caption", "3", Hex(std::string(10'000'000, 'x'))), one,
         ReportType::Table, true, 0},
        {"a negative type code", CaptionEntry("Titel", "Caption", "-1"), one, ReportType::Table,
         false, 11},
        {"a NUL in a key's name: the registry sees what is in front of it",
         CaptionEntry("Titel\0\\..\\..\\..\\Evil"s), one, ReportType::Table, true, 0},
    };
}

// Each test gets its own registry, record folder and lock; within a test the cases share them, so
// each case ends by emptying the folder and restoring the registry.
class RecordChecksTest : public ::testing::Test {
  protected:
    RecordChecksTest() {
        test::StoreTableLayout(registry_);
        // A value outside the type's key, so that a step straying there has something to damage
        // that the dumps would show.
        registry_.SetString("Software\\Victim", "Keep", "mine");
    }

    // Writes the case's file under the fixed leaf name and returns its full path. The folder is
    // created each time because the case before has removed it.
    std::string Plant(const Crafted& c, RecordState state) {
        std::filesystem::create_directories(scratch_.Folder());
        const std::string name = scratch_.InFolder(kRecordLeaf);
        test::WriteFileBytes(name, Header(state, c.claimed) + c.entries + c.end);
        return name;
    }

    // The step's registry writes that leave the type's key.
    std::vector<std::string> WritesOutside() const {
        std::vector<std::string> outside;
        for (const test::Call& call : plan_.Calls()) {
            // Only calls that change the registry count; reading outside the type's key is not
            // reported.
            const bool write =
                call.kind == CallKind::CreateKey || call.kind == CallKind::SetValue ||
                call.kind == CallKind::SetStoredValue || call.kind == CallKind::DeleteValue ||
                call.kind == CallKind::DeleteKey;
            const std::string& key =
                test::IsFileCall(call.kind) || call.key.empty() ? call.subject : call.key;
            // Compares the path as the registry's C strings end it, at the first NUL:
            // "Titel\0\..\..\..\Evil" counts as "Titel". Without a NUL, find gives npos and the
            // whole path stays.
            const std::string seen = key.substr(0, key.find('\0'));
            // The added backslash keeps out a sibling whose name merely begins like the type's
            // key: the key's path followed by "X" is outside, followed by "\X" inside.
            if (write && seen != kTypeKey && !seen.starts_with(kTypeKey + "\\")) {
                outside.push_back(std::string(test::NameOf(call.kind)) + " " + seen);
            }
        }
        return outside;
    }

    // The order of declaration matters: `store_` is built on `registry_` and `plan_`, `lock_` and
    // `records_` on `scratch_`, and members are constructed from top to bottom.
    test::TestRegistry registry_;
    test::RecordScratch scratch_;
    test::FaultPlan plan_;
    // The steps are given this store instead of the registry's own, so that their calls appear in
    // `plan_` for WritesOutside.
    test::FaultyRegistryStore store_{registry_.Store(), plan_};
    InstanceLock lock_{scratch_.LockName(), 0};
    UndoRecords records_{platform::SystemFiles(), scratch_.Place()};
};

TEST_F(RecordChecksTest, TheRecoveryAppliesOnlyAWholeRecordOfTheTypeAndSetsTheRestAside) {
    for (const Crafted& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The crafted entries hold "Alt", so with "Neu" in place a record that is applied must
        // change the dump.
        registry_.SetString(test::kTableKey + "Titel", "Caption", "Neu");
        const test::RegistryDump before = registry_.DumpAll();
        // An open record of a process that is gone looks like a step killed midway, which is what
        // the recovery searches for.
        const std::string name = Plant(c, RecordState::Open);
        plan_.Disarm();

        const std::vector<RecoveredStep> recovered =
            LayoutSteps(lock_, store_, platform::SystemFiles(), records_).RecoverKilledSteps();

        const test::RegistryDump after = registry_.DumpAll();
        EXPECT_EQ(test::ChangesOutside(before, after, kTypeKey), std::vector<std::string>{});
        // The dumps show only the net result; the list of calls also catches a write outside that
        // changed nothing or was reversed before the step ended.
        EXPECT_EQ(WritesOutside(), std::vector<std::string>{});
        // An assertion that ends the test, since the lines below read the first element.
        ASSERT_EQ(recovered.size(), 1u);
        if (c.applied) {
            EXPECT_EQ(recovered[0].how, RecoveredStep::How::PutBack);
            EXPECT_TRUE(after != before) << "nothing applied";
            EXPECT_FALSE(std::filesystem::exists(name)) << "put back, and removed";
        } else {
            EXPECT_EQ(recovered[0].how, RecoveredStep::How::SetAside);
            EXPECT_TRUE(after == before) << "something applied";
            EXPECT_EQ(recovered[0].record, name + ".abgelehnt");
            EXPECT_TRUE(std::filesystem::exists(name + ".abgelehnt")) << "kept, aside";
            EXPECT_FALSE(std::filesystem::exists(name));
            const std::string message = RecoveredStepMessage(recovered[0]);
            EXPECT_TRUE(message.starts_with("Sicherung \"" + name + "\"")) << message;
            // The space behind the number keeps a longer one from matching: "Zeile 3 " is not
            // found in "Zeile 31 ".
            EXPECT_NE(message.find("Zeile " + std::to_string(c.wrongLine) + " "), std::string::npos)
                << message;
            EXPECT_TRUE(message.ends_with(". Nicht angewendet; beiseitegelegt als \"" + name +
                                          ".abgelehnt\"."))
                << message;
        }
        // Takes the set-aside file along too, so that the next case finds its own record alone.
        std::filesystem::remove_all(scratch_.Folder());
        registry_.Restore(before);
    }
}

TEST_F(RecordChecksTest, AnUndoAppliesOnlyAWholeRecordOfTheTypeAndRefusesTheRestNamingTheLine) {
    for (const Crafted& c : Cases()) {
        SCOPED_TRACE(c.what);
        registry_.SetString(test::kTableKey + "Titel", "Caption", "Neu");
        const test::RegistryDump before = registry_.DumpAll();
        // Finished, unlike in the recovery test: an undo goes back over a step that was completed.
        const std::string name = Plant(c, RecordState::Finished);
        plan_.Disarm();

        // Empty as long as nothing was thrown, which tells an undo that went through from one
        // refused with whatever message. An exception of another type is not caught here and fails
        // the test.
        std::optional<std::string> refusal;
        try {
            LayoutSteps(lock_, store_, platform::SystemFiles(), records_)
                .Undo(ReportType::Table, RecordPolicy::InMemory);
        } catch (const Exception& e) {
            refusal = e.Message();
        }

        const test::RegistryDump after = registry_.DumpAll();
        EXPECT_EQ(test::ChangesOutside(before, after, kTypeKey), std::vector<std::string>{});
        EXPECT_EQ(WritesOutside(), std::vector<std::string>{});
        if (c.applied) {
            EXPECT_EQ(refusal, std::nullopt);
            EXPECT_TRUE(after != before) << "nothing applied";
        } else {
            ASSERT_TRUE(refusal.has_value());
            // The refusal must come before the first write: a record with a good entry and a bad
            // end line, as with the wrong count, may not leave "Alt" behind.
            EXPECT_TRUE(after == before) << "something applied";
            EXPECT_TRUE(refusal->starts_with("Sicherung \"" + name + "\" ist ")) << *refusal;
            EXPECT_NE(refusal->find("Zeile " + std::to_string(c.wrongLine) + " "),
                      std::string::npos)
                << *refusal;
        }
        std::filesystem::remove_all(scratch_.Folder());
        registry_.Restore(before);
    }
}

}  // namespace
}  // namespace tw
