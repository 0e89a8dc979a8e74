// A small reader of Windows program files (PE): the machine and the system version the
// header asks for, every function the file imports, from its import directory and from
// its delay-load import directory, each as DLL and function name ("#n" for one imported
// by ordinal), and the manifest among its resources. Plain C++ over the file's bytes,
// so a 64-bit test reads a 32-bit file as well; throws std::runtime_error on a file
// that is cut short or points outside itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::app::test {

struct ImportedFunction {
    std::string dll;
    std::string function;

    bool operator==(const ImportedFunction&) const = default;
};

struct ProgramImage {
    uint16_t machine = 0;  // 0x8664: x64; 0x14C: x86
    uint16_t osMajor = 0;
    uint16_t osMinor = 0;
    uint16_t subsystemMajor = 0;  // the loader refuses an image that asks for a newer system
    uint16_t subsystemMinor = 0;
    std::vector<ImportedFunction> imports;
    std::vector<ImportedFunction> delayImports;
    // The manifest the loader reads for the process (RT_MANIFEST, ID 1, any language);
    // empty where the file has none.
    std::string manifest;
};

ProgramImage ReadProgramImage(std::string_view bytes);

}  // namespace tw::app::test
