// Both program files, the 64-bit and the 32-bit one, start on Windows 7 SP1: every
// function each imports, its own and those of the static C and C++ runtime, is one that
// Windows 7 SP1 exports. The list of those (windows7_exports.txt) names each function
// with the first Windows that has it, as the API reference gives it; a newer import
// fails here with its name, and must then be looked up at run time with a fallback
// (see app/window/window_dpi.h). Each file's header and manifest name its own architecture:
// 32-bit Windows refuses a program whose manifest names another. The files are read as
// bytes, so the 64-bit tests check the 32-bit file also where no 32-bit code runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pe_imports.h"

namespace tw::app::test {
namespace {

const std::string kList = TW_WINDOWS7_EXPORTS;

struct Architecture {
    uint16_t machine;          // in the file's header
    const char* manifestName;  // the manifest's processorArchitecture
};
constexpr Architecture kX64{0x8664, "amd64"};
constexpr Architecture kX86{0x14C, "x86"};
constexpr bool kTestIs64Bit = sizeof(void*) == 8;

struct ProgramFile {
    std::string path;
    Architecture architecture;
};

// This tree's program, and the other word size's from its own tree.
const ProgramFile kProgramFiles[] = {
    {TW_PROGRAM_PATH, kTestIs64Bit ? kX64 : kX86},
    {TW_OTHER_PROGRAM_PATH, kTestIs64Bit ? kX86 : kX64},
};

// What the list may give as a function's first system: all of them Windows 7 or
// earlier (the list's header says what each means).
const std::set<std::string> kWindows7OrEarlier{"2000", "XP", "XP-x64", "NT4-x86", "Vista", "7"};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The list: "[dll]" starts a DLL's group; each line after it is a function and its
// first system; "#" starts a comment.
struct ExportsList {
    std::map<std::string, std::set<std::string>> functions;  // by DLL, lower case
    std::vector<std::string> errors;
};

ExportsList ParseExportsList(std::istream& in) {
    ExportsList list;
    std::string dll;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        std::string since;
        std::string extra;
        if (!(words >> first)) {
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        if (first.front() == '[' && first.back() == ']') {
            dll = Lower(first.substr(1, first.size() - 2));
            continue;
        }
        if (dll.empty() || !(words >> since) || (words >> extra)) {
            list.errors.push_back(where + "not \"function first-system\" inside a [dll] group");
        } else if (kWindows7OrEarlier.count(since) == 0) {
            list.errors.push_back(where + first + " is first in " + since + ", after Windows 7");
        } else if (!list.functions[dll].insert(first).second) {
            list.errors.push_back(where + first + " is listed twice");
        }
    }
    return list;
}

ExportsList ReadExportsList() {
    std::ifstream in(kList);
    if (!in) {
        return ExportsList{{}, {"cannot read " + kList}};
    }
    return ParseExportsList(in);
}

// Each import the list lacks, as "DLL!function".
std::vector<std::string> ImportsMissingFrom(const std::vector<ImportedFunction>& imports,
                                            const ExportsList& list) {
    std::vector<std::string> missing;
    for (const ImportedFunction& import : imports) {
        const auto dll = list.functions.find(Lower(import.dll));
        if (dll == list.functions.end() || dll->second.count(import.function) == 0) {
            missing.push_back(import.dll + "!" + import.function);
        }
    }
    return missing;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

// The program file's image; nullopt (and a failure naming the file) where it cannot
// be read, such as the other tree's program before that tree was built.
std::optional<ProgramImage> ReadProgram(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path
                      << "; scripts/build.sh windows windows32 builds both programs";
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadProgramImage(bytes);
}

// The processorArchitecture of the manifest's own assemblyIdentity (its first; those
// of its dependencies follow); empty where there is none.
std::string ManifestArchitecture(const std::string& manifest) {
    const size_t identity = manifest.find("<assemblyIdentity");
    const size_t end = manifest.find('>', identity);
    const std::string attribute = "processorArchitecture=\"";
    const size_t at = manifest.find(attribute, identity);
    if (identity == std::string::npos || at == std::string::npos || at > end) {
        return {};
    }
    const size_t value = at + attribute.size();
    return manifest.substr(value, manifest.find('"', value) - value);
}

TEST(ImportTableTest, EveryImportOfBothProgramsIsOnTheWindows7List) {
    const ExportsList list = ReadExportsList();
    ASSERT_EQ(list.errors, std::vector<std::string>{}) << kList;
    for (const ProgramFile& file : kProgramFiles) {
        SCOPED_TRACE(file.path);
        const std::optional<ProgramImage> program = ReadProgram(file.path);
        if (!program) {
            continue;
        }
        ASSERT_FALSE(program->imports.empty());

        EXPECT_EQ(ImportsMissingFrom(program->imports, list), std::vector<std::string>{})
            << "imported, but not on the list of what Windows 7 SP1 exports (" << kList
            << "):" << Joined(ImportsMissingFrom(program->imports, list))
            << "\nLook each up at run time with a fallback, or add it to the list with the"
               " first Windows its reference page gives, if that is Windows 7 or earlier.";
        // A delay-loaded function fails at its first call instead of at the start; the
        // list holds for those just the same.
        EXPECT_EQ(ImportsMissingFrom(program->delayImports, list), std::vector<std::string>{});
    }
}

// The console companion of each word size links no runtime: kernel32 alone, each of its
// functions on the list, and a header for Windows 7 and its own machine.
TEST(ImportTableTest, EachConsoleCompanionImportsKernel32AloneFromTheWindows7List) {
    const ExportsList list = ReadExportsList();
    ASSERT_EQ(list.errors, std::vector<std::string>{}) << kList;
    const ProgramFile companions[] = {
        {TW_COMPANION_PATH, kTestIs64Bit ? kX64 : kX86},
        {TW_OTHER_COMPANION_PATH, kTestIs64Bit ? kX86 : kX64},
    };
    for (const ProgramFile& file : companions) {
        SCOPED_TRACE(file.path);
        const std::optional<ProgramImage> companion = ReadProgram(file.path);
        if (!companion) {
            continue;
        }
        ASSERT_FALSE(companion->imports.empty());
        for (const ImportedFunction& import : companion->imports) {
            EXPECT_EQ(Lower(import.dll), "kernel32.dll") << import.function;
        }
        EXPECT_EQ(companion->delayImports, std::vector<ImportedFunction>{});
        EXPECT_EQ(ImportsMissingFrom(companion->imports, list), std::vector<std::string>{})
            << Joined(ImportsMissingFrom(companion->imports, list));
        EXPECT_EQ(companion->machine, file.architecture.machine);
        EXPECT_LE(companion->subsystemMajor * 100 + companion->subsystemMinor, 601);
        EXPECT_LE(companion->osMajor * 100 + companion->osMinor, 601);
    }
}

// The loader refuses an image whose header asks for a newer system than it is, and
// 32-bit Windows one whose manifest names another architecture (Wine does not check).
TEST(ImportTableTest, HeaderAndManifestNameTheFilesArchitectureAndWindows7OrEarlier) {
    for (const ProgramFile& file : kProgramFiles) {
        SCOPED_TRACE(file.path);
        const std::optional<ProgramImage> program = ReadProgram(file.path);
        if (!program) {
            continue;
        }
        EXPECT_EQ(program->machine, file.architecture.machine);
        EXPECT_LE(program->subsystemMajor * 100 + program->subsystemMinor, 601);
        EXPECT_LE(program->osMajor * 100 + program->osMinor, 601);
        EXPECT_EQ(ManifestArchitecture(program->manifest), file.architecture.manifestName)
            << program->manifest;
    }
}

// Without a requested execution level Windows virtualizes a program's writes (UAC): a
// 32-bit save into C:\Program Files "succeeds" into the user's VirtualStore, where nobody
// finds the file. Each program file of both word sizes, the console companions too, asks
// to run as its invoker, in a manifest of its own architecture.
TEST(ImportTableTest, EveryProgramFileRunsAsInvokerWithoutVirtualization) {
    const ProgramFile files[] = {
        kProgramFiles[0],
        kProgramFiles[1],
        {TW_COMPANION_PATH, kTestIs64Bit ? kX64 : kX86},
        {TW_OTHER_COMPANION_PATH, kTestIs64Bit ? kX86 : kX64},
    };
    for (const ProgramFile& file : files) {
        SCOPED_TRACE(file.path);
        const std::optional<ProgramImage> program = ReadProgram(file.path);
        if (!program) {
            continue;
        }
        EXPECT_NE(program->manifest.find(
                      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
                  std::string::npos)
            << program->manifest;
        EXPECT_EQ(ManifestArchitecture(program->manifest), file.architecture.manifestName);
    }
}

TEST(ImportTableTest, TheManifestsArchitectureIsThatOfItsOwnIdentity) {
    struct Case {
        const char* manifest;
        const char* architecture;
    };
    const Case cases[] = {
        {"<assembly><assemblyIdentity name=\"a\" processorArchitecture=\"x86\"/>"
         "<dependency><assemblyIdentity processorArchitecture=\"*\"/></dependency></assembly>",
         "x86"},
        // A dependency's architecture is not the program's.
        {"<assembly><assemblyIdentity name=\"a\"/>"
         "<dependency><assemblyIdentity processorArchitecture=\"*\"/></dependency></assembly>",
         ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        EXPECT_EQ(ManifestArchitecture(c.manifest), c.architecture);
    }
}

// The check itself, on small lists: what it lets through and what it names.
TEST(ImportTableTest, TheCheckNamesEveryImportTheListLacks) {
    std::istringstream text(
        "[USER32.dll]  # a comment\n"
        "CreateWindowExA  2000\n"
        "[kernel32.dll]\n"
        "GetTickCount64   Vista\n");
    const ExportsList list = ParseExportsList(text);
    ASSERT_EQ(list.errors, std::vector<std::string>{});
    struct Case {
        const char* name;
        std::vector<ImportedFunction> imports;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"listed", {{"USER32.dll", "CreateWindowExA"}, {"KERNEL32.dll", "GetTickCount64"}}, {}},
        {"DLL names in any case", {{"user32.DLL", "CreateWindowExA"}}, {}},
        {"a newer function", {{"USER32.dll", "GetDpiForWindow"}}, {"USER32.dll!GetDpiForWindow"}},
        {"function names are exact",
         {{"USER32.dll", "createwindowexa"}},
         {"USER32.dll!createwindowexa"}},
        {"a DLL not on the list",
         {{"SHCORE.dll", "GetDpiForMonitor"}},
         {"SHCORE.dll!GetDpiForMonitor"}},
        {"by ordinal", {{"USER32.dll", "#2001"}}, {"USER32.dll!#2001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportsMissingFrom(c.imports, list), c.missing);
    }
}

// A small x64 image made here byte by byte: one section, which holds an import table
// (a function by name, one by ordinal), a delay-load table (one function) and a
// resource tree with a manifest.
class HandMadeImage {
  public:
    HandMadeImage() {
        Put(0, 0x5A4D, 2);  // "MZ"
        Put(0x3C, 0x40, 4);
        Put(0x40, 0x00004550, 4);  // "PE\0\0"
        Put(0x44, 0x8664, 2);      // x64
        Put(0x46, 1, 2);           // one section
        Put(0x54, 240, 2);         // size of the optional header
        const size_t optional = 0x58;
        Put(optional, 0x20B, 2);  // PE32+
        Put(optional + 24, 0x140000000, 8);
        Put(optional + 40, 6, 2);  // OS 6.0
        Put(optional + 48, 6, 2);  // subsystem 6.1
        Put(optional + 50, 1, 2);
        Put(optional + 108, 16, 4);               // directories
        Put(optional + 112 + 1 * 8, 0x1000, 4);   // imports
        Put(optional + 112 + 2 * 8, 0x1200, 4);   // resources
        Put(optional + 112 + 13 * 8, 0x1040, 4);  // delay-load imports
        const size_t section = optional + 240;
        Put(section + 8, 0x1000, 4);   // virtual size
        Put(section + 12, 0x1000, 4);  // virtual address
        Put(section + 16, 0x400, 4);   // size in the file
        Put(section + 20, 0x200, 4);   // where in the file
        // At 0x1000: one import descriptor, then an empty one.
        PutAt(0x1000, 0x1100, 4);
        PutAt(0x1000 + 12, 0x1180, 4);
        PutAt(0x1000 + 16, 0x1100, 4);
        // At 0x1040: one delay-load descriptor (addresses relative), then an empty one.
        PutAt(0x1040, 1, 4);
        PutAt(0x1040 + 4, 0x1190, 4);
        PutAt(0x1040 + 16, 0x1120, 4);
        // Name tables: by name, by ordinal 7; and the delay-load one.
        PutAt(0x1100, 0x11A0, 8);
        PutAt(0x1108, 0x8000000000000007, 8);
        PutAt(0x1120, 0x11B0, 8);
        PutTextAt(0x1180, "USER32.dll");
        PutTextAt(0x1190, "SHCORE.dll");
        PutTextAt(0x11A2, "ShowWindow");  // after its two-byte hint
        PutTextAt(0x11B2, "GetDpiForMonitor");
        // At 0x1200 the resource tree: a table of types with a named entry (passed
        // over) and RT_MANIFEST, its table of names with ID 1, its table of languages
        // with 0x409, and that entry's data: the manifest's address and size.
        PutAt(0x1200 + 12, 1, 2);  // one named entry, then
        PutAt(0x1200 + 14, 1, 2);  // one by ID
        PutAt(0x1200 + 16, 0x80000100, 4);
        PutAt(0x1200 + 20, 0x80000040, 4);
        PutAt(0x1200 + 24, 24, 4);
        PutAt(0x1200 + 28, 0x80000020, 4);
        PutAt(0x1220 + 14, 1, 2);
        PutAt(0x1220 + 16, 1, 4);
        PutAt(0x1220 + 20, 0x80000040, 4);
        PutAt(0x1240 + 14, 1, 2);
        PutAt(0x1240 + 16, 0x409, 4);
        PutAt(0x1240 + 20, 0x60, 4);
        PutAt(0x1260, 0x1280, 4);
        PutAt(0x1264, kManifest.size(), 4);
        PutTextAt(0x1280, kManifest);
    }

    static constexpr std::string_view kManifest =
        "<assembly><assemblyIdentity processorArchitecture=\"amd64\"/></assembly>";

    const std::string& Bytes() const { return bytes_; }

  private:
    void Put(size_t at, uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i, value >>= 8) {
            bytes_[at + i] = static_cast<char>(value & 0xFF);
        }
    }
    // At a virtual address of the one section.
    void PutAt(size_t rva, uint64_t value, size_t size) { Put(rva - 0x1000 + 0x200, value, size); }
    void PutTextAt(size_t rva, std::string_view text) {
        bytes_.replace(rva - 0x1000 + 0x200, text.size(), text);
    }

    std::string bytes_ = std::string(0x600, '\0');
};

TEST(ImportTableTest, TheReaderFindsImportsDelayLoadedOnesAndTheManifest) {
    const ProgramImage image = ReadProgramImage(HandMadeImage().Bytes());
    EXPECT_EQ(image.imports,
              (std::vector<ImportedFunction>{{"USER32.dll", "ShowWindow"}, {"USER32.dll", "#7"}}));
    EXPECT_EQ(image.delayImports,
              (std::vector<ImportedFunction>{{"SHCORE.dll", "GetDpiForMonitor"}}));
    EXPECT_EQ(image.subsystemMajor, 6);
    EXPECT_EQ(image.subsystemMinor, 1);
    EXPECT_EQ(image.osMajor, 6);
    EXPECT_EQ(image.osMinor, 0);
    EXPECT_EQ(image.manifest, HandMadeImage::kManifest);
}

// A file cut short, or one that is no program, is an error, not an empty import list.
TEST(ImportTableTest, TheReaderRefusesAFileCutShortOrNoProgram) {
    const std::string bytes = HandMadeImage().Bytes();
    EXPECT_THROW(ReadProgramImage(bytes.substr(0, 0x380)), std::runtime_error);  // names cut
    EXPECT_THROW(ReadProgramImage(bytes.substr(0, 0x100)), std::runtime_error);  // headers cut
    EXPECT_THROW(ReadProgramImage("plain text, no program"), std::runtime_error);
}

TEST(ImportTableTest, TheListTakesNoEntryAfterWindows7AndNoneTwice) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[user32.dll]\nGetDpiForWindow 10\n", "line 2: GetDpiForWindow is first in 10"},
        {"[user32.dll]\nShowWindow 2000\nShowWindow XP\n", "line 3: ShowWindow is listed twice"},
        {"ShowWindow 2000\n", "line 1: not \"function first-system\" inside a [dll] group"},
        {"[user32.dll]\nShowWindow\n", "line 2: not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream text(c.text);
        const ExportsList list = ParseExportsList(text);
        ASSERT_EQ(list.errors.size(), 1u);
        EXPECT_EQ(list.errors.front().rfind(c.error, 0), 0u) << list.errors.front();
    }
}

}  // namespace
}  // namespace tw::app::test
