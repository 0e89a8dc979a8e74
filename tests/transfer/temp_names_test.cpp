// The temporary names and the sweep's rule, as pure functions: what a name tells of its
// maker, and which leftover a save may remove. The race that the rule closes (a running
// save's file closed for a moment on Windows) cannot be made to happen on purpose, so
// the rule itself is stated here; temp files against real processes are in
// text_file_test.cpp.
#include "temp_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tw::platform {
namespace {

// The computer id passed to IsAbandoned as the sweeping one; owners with any other id count as
// foreign.
constexpr std::uint32_t kHere = 0x3fa2c1d0;
// The leading zero matters: a name spells the computer with eight hex digits, so this one appears
// as 0badcafe, whereas a process id with a leading zero is refused.
constexpr std::uint32_t kThere = 0x0badcafe;

// The owner is compared only in rows of kind Owned; the other rows leave it empty.
struct ParseCase {
    std::string entry;
    TempNameKind kind;
    TempOwner owner;
};

TEST(TempNamesTest, ANameTellsItsTargetAndItsMaker) {
    // The computer goes in as hex, the process in decimal, and the number keeps only its low four
    // hex digits: 0x10a1b becomes 0a1b. Numbers 0x10000 apart therefore give the same name.
    EXPECT_EQ(TempLeaf("layout.twr", {kHere, 4312}, 0x10a1b), "layout.twr.3fa2c1d0.4312.0a1b.tmp");
    EXPECT_EQ(ElsewhereHead("C:\\Daten\\layout.twr"), ElsewhereHead("c:\\daten\\LAYOUT.TWR"))
        << "Windows takes a name in any case";
    // Leftovers of many targets can share one temporary folder, so the head must differ even where
    // only the leaf does; otherwise a sweep for one target could take another's file.
    EXPECT_NE(ElsewhereHead("C:\\Daten\\layout.twr"), ElsewhereHead("C:\\Daten\\other.twr"));

    using K = TempNameKind;
    // Only the exact spelling that TempLeaf produces counts as Owned, with process ids from 0 to
    // 4294967295. The Earlier shape has just six hex digits and so names no maker.
    const ParseCase cases[] = {
        {"layout.twr.3fa2c1d0.4312.0a1b.tmp", K::Owned, {kHere, 4312}},
        {"layout.twr.3fa2c1d0.0.ffff.tmp", K::Owned, {kHere, 0}},
        {"layout.twr.0badcafe.4294967295.0000.tmp", K::Owned, {kThere, 4294967295u}},
        {"layout.twr.0a1b2c.tmp", K::Earlier, {}},
        // Not ours: other targets, other shapes.
        {"layout.twr.0badcafe.4294967296.0000.tmp", K::NotOurs, {}},  // over 32 bits
        {"layout.twr.3fa2c1d0.04312.0a1b.tmp", K::NotOurs, {}},       // a leading zero
        {"layout.twr.3fa2c1d0..0a1b.tmp", K::NotOurs, {}},
        {"layout.twr.3fa2c1d0.43x2.0a1b.tmp", K::NotOurs, {}},
        {"layout.twr.3FA2C1D0.4312.0a1b.tmp", K::NotOurs, {}},  // upper case
        {"layout.twr.3fa2c1d.4312.0a1b.tmp", K::NotOurs, {}},
        {"layout.twr.3fa2c1d0.4312.0a1.tmp", K::NotOurs, {}},
        {"layout.twr.3fa2c1d0.4312.0a1b2c.tmp", K::NotOurs, {}},
        {"layout.twr.3fa2c1d0.4312.0a1b.tmp.bak", K::NotOurs, {}},
        {"layout.twr.3fa2c1d0.4312.0a1b.tm", K::NotOurs, {}},
        {"layout.twr.0a1b2.tmp", K::NotOurs, {}},
        {"layout.twr.0a1b2cd.tmp", K::NotOurs, {}},
        {"layout.twr.tmp", K::NotOurs, {}},
        {"layout.twr..tmp", K::NotOurs, {}},
        {"layout.twr", K::NotOurs, {}},
        {"xlayout.twr.0a1b2c.tmp", K::NotOurs, {}},
        {"LAYOUT~1.TMP", K::NotOurs, {}},  // an 8.3 name FindFirstFileA may match as well
        // Another target whose name begins like this one's.
        {"layout.twr.3fa2c1d0.4312.0a1b.tmp.3fa2c1d0.1.0001.tmp", K::NotOurs, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.entry);
        const TempNameFound found = ParseTempLeaf(c.entry, "layout.twr");
        EXPECT_EQ(found.kind, c.kind);
        if (c.kind == K::Owned) {
            EXPECT_EQ(found.owner.computer, c.owner.computer);
            EXPECT_EQ(found.owner.process, c.owner.process);
        }
    }
    EXPECT_EQ(ParseTempLeaf("a.0a1b2c.tmp", "").kind, K::NotOurs) << "no head, no name of ours";
}

// ownerRuns is the answer the process lookup gives if the rule asks; removed is the verdict
// expected.
struct SweepCase {
    const char* what;
    LeftoverFacts found;
    bool ownerRuns;
    bool removed;
};

TEST(TempNamesTest, TheSweepRemovesOnlyWhatNoRunningSaveCanOwn) {
    using K = TempNameKind;
    const TempNameFound here{K::Owned, {kHere, 4312}};
    // Same process id as above on purpose: only the computer tells the two apart, so a rule that
    // ignored it would look up a local process for a foreign file.
    const TempNameFound there{K::Owned, {kThere, 4312}};
    const TempNameFound earlier{K::Earlier, {}};
    const std::int64_t tenMinutes = 10 * 60;
    const std::int64_t twoHours = 2 * 60 * 60;
    // The facts are the parsed name, the read-only flag and the age in seconds. Age must exceed
    // 3600 to count, so 3600 stays and 3601 goes, and a negative age counts as young. Past that
    // limit even a running process does not protect a file, but the read-only flag still does.
    const SweepCase cases[] = {
        {"this computer, process running", {here, false, 5}, true, false},
        {"this computer, process ended", {here, false, 5}, false, true},
        {"this computer, process running, 2 h old", {here, false, twoHours}, true, true},
        {"this computer, process ended, read-only", {here, true, 5}, false, false},
        {"another computer, 10 min old", {there, false, tenMinutes}, false, false},
        {"another computer, an hour old", {there, false, 3600}, false, false},
        {"another computer, an hour and a second old", {there, false, 3601}, false, true},
        {"another computer, 2 h old", {there, false, twoHours}, false, true},
        {"another computer, 2 h old, read-only", {there, true, twoHours}, false, false},
        {"another computer, written 2 h in the future", {there, false, -twoHours}, false, false},
        {"an earlier version's, 10 min old", {earlier, false, tenMinutes}, false, false},
        {"an earlier version's, 2 h old", {earlier, false, twoHours}, false, true},
        {"not ours, 2 h old", {{K::NotOurs, {}}, false, twoHours}, false, false},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> asked;
        // The lookup is passed in, so no real process is needed, and it records each id it is
        // asked about for the checks below.
        const bool removed = IsAbandoned(c.found, kHere, [&](std::uint32_t process) {
            asked.push_back(process);
            return c.ownerRuns;
        });
        EXPECT_EQ(removed, c.removed);
        // An empty list passes too, as the rule may decide without asking.
        for (const std::uint32_t process : asked) {
            EXPECT_EQ(process, 4312u);
        }
        // Checked separately because the verdict can hide a needless lookup: at two hours old the
        // file goes whatever the answer.
        if (c.found.name.owner.computer != kHere) {
            EXPECT_TRUE(asked.empty()) << "another computer's process ids mean nothing here";
        }
    }
}

}  // namespace
}  // namespace tw::platform
