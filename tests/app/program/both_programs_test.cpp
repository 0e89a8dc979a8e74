// The 32-bit and the 64-bit program keep the layouts in the same place: HKCU\Software
// is shared by programs of both word sizes, so a layout that one loads is what the
// other saves, byte for byte. Built into the 32-bit tests, which start the 64-bit
// program from the 64-bit tree beside their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "child_program.h"
#include "table_layout_fixture.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using tw::test::kTableProperties;
using tw::test::TestRegistry;

const std::string kOtherProgram = TW_OTHER_PROGRAM_PATH;
const std::string kSample = TW_EXAMPLES_DIR "/sample-table.twr";

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << name;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BothProgramsTest, WhatOneLoadsTheOtherSavesByteForByte) {
    const std::string sample = ReadFile(kSample);
    ASSERT_FALSE(sample.empty());
    struct Case {
        const char* name;
        std::string loader;
        std::string saver;
    };
    const Case cases[] = {
        {"the 64-bit program loads, the 32-bit one saves", kOtherProgram, kProgramPath},
        {"the 32-bit program loads, the 64-bit one saves", kProgramPath, kOtherProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRegistry registry;                 // no settings at all
        registry.CreateKey(kTableProperties);  // the host makes the report type's key

        CommandLineStart load{"/load \"" + kSample + "\" /q"};
        load.program = WideFromAnsi(c.loader);
        const CommandLineRun loaded = RunCommandLine(load);
        ASSERT_EQ(loaded.exitCode, 0u) << loaded.error;

        CommandLineStart save{"/save \"\" /q"};
        save.program = WideFromAnsi(c.saver);
        const CommandLineRun saved = RunCommandLine(save);
        EXPECT_EQ(saved.exitCode, 0u) << saved.error;
        EXPECT_EQ(saved.output, sample);
    }
}

}  // namespace
}  // namespace tw::app::test
