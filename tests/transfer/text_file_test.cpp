// The text file and the platform file layer against real files: line ends and Ctrl-Z,
// long lines across read blocks, the 128-byte write blocks, the open failures with their
// codes and messages, the standard streams, and the helpers with which a save replaces
// its target. The same cases run natively and under Wine.
#include "text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "file_conditions.h"
#include "file_handle.h"
#include "folders.h"
#include "save_road.h"
#include "temp_folder.h"
#include "temp_names.h"
#include "temp_owner.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::FileExists;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;
namespace fs = std::filesystem;

const std::string kCtrlZ = "\x1A";

#ifdef _WIN32
const std::string kFullDevice = "Z:\\dev\\full";  // Wine's view of the Linux device
#else
const std::string kFullDevice = "/dev/full";
#endif

// What the I/O test raises: its code and message, or code 0 where it raises nothing.
struct Raised {
    int code = 0;
    std::string message;
};

Raised IOTestOutcome(TextFile& file) {
    try {
        file.IOTest();
    } catch (const EInOutError& error) {
        return {error.ErrorCode(), error.Message()};
    }
    return {};
}

int RaisedCode(TextFile& file) {
    return IOTestOutcome(file).code;
}

// Reads a file as a load does, with the I/O test behind every step, each line in turn
// as a text of its own and as a view (the load's way), so that every case runs through
// both. Gives up after `maxLines`, so that a reader which stops moving fails instead of
// hanging.
std::vector<std::string> ReadLines(const std::string& name, std::size_t maxLines) {
    TextFile file;
    file.Bind(name);
    file.OpenForReading();
    file.IOTest();
    std::vector<std::string> lines;
    std::string longLine = "left from before";
    for (;;) {
        const bool end = file.EndOfFile();
        file.IOTest();
        if (end) {
            break;
        }
        if (lines.size() == maxLines) {
            ADD_FAILURE() << "more than " << maxLines << " lines";
            break;
        }
        if (lines.size() % 2 == 0) {
            lines.push_back(file.ReadLine());
        } else {
            lines.emplace_back(file.ReadLine(longLine));
        }
        file.IOTest();
    }
    file.Close();
    file.IOTest();
    return lines;
}

// The working directory, changed for as long as this lives.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const fs::path& folder) : saved_(fs::current_path()) {
        fs::current_path(folder);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    ~WorkingDirectory() { fs::current_path(saved_); }

  private:
    fs::path saved_;
};

class TextFileTest : public ::testing::Test {
  protected:
    std::string Name(std::string_view leaf) const { return folder_ / leaf; }

    TempFolder folder_;
};

// ---- Reading ----

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(TextFileTest, LinesFollowTheLineEndRules) {
    const ReadCase cases[] = {
        {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two"}},
        {"a lone CR ends a line", "one\rtwo", {"one", "two"}},
        {"a lone LF is text", "one\ntwo\n", {"one\ntwo\n"}},
        {"LF then CR: the LF is text", "one\n\rtwo", {"one\n", "two"}},
        {"CR CR LF adds an empty line", "one\r\r\ntwo", {"one", "", "two"}},
        {"an empty line in the middle", "one\r\n\r\ntwo", {"one", "", "two"}},
        {"Ctrl-Z inside a line ends the file", "one\r\ntw" + kCtrlZ + "o\r\nthree", {"one", "tw"}},
        {"Ctrl-Z at a line start adds no line", "one\r\n" + kCtrlZ + "two\r\n", {"one"}},
        {"Ctrl-Z as the first byte", kCtrlZ + "one", {}},
        {"an empty file", "", {}},
        {"a file of only CR LF", "\r\n", {""}},
        {"the last line needs no line end", "one\r\ntwo", {"one", "two"}},
        {"a lone CR at the very end adds no line", "one\r", {"one"}},
        {"NUL is text", "o\0ne\r\n\0\r\n"s, {"o\0ne"s, "\0"s}},
        {"ANSI bytes pass unchanged", "\xFC\xDF\xE4\r\n", {"\xFC\xDF\xE4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(Name("lines.twr"), c.bytes);
        EXPECT_EQ(ReadLines(Name("lines.twr"), c.bytes.size() + 1), c.lines);
    }
}

TEST_F(TextFileTest, EndOfFileStaysTrueInFrontOfCtrlZ) {
    WriteFileBytes(Name("z.twr"), "one" + kCtrlZ + "two");
    TextFile file;
    file.Bind(Name("z.twr"));
    file.OpenForReading();
    EXPECT_EQ(file.ReadLine(), "one");
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_TRUE(file.EndOfFile());
        EXPECT_EQ(file.ReadLine(), "");  // nothing behind the Ctrl-Z is ever read
    }
    EXPECT_EQ(RaisedCode(file), 0);
}

// Reads fetch large blocks; a line end whose CR ends one block and whose LF begins the
// next must still be one line end.
TEST_F(TextFileTest, LongLinesAndLineEndsAcrossReadBlocks) {
    const std::string longLine(300'000, 'x');
    // The CR at offset 3 * 65536 - 1 is the last byte of a block for any block size that
    // is a power of two up to 64 KiB.
    const std::string edgeLine(3 * 65'536 - 1, 'y');
    std::string pairs = "p";  // then CR LF pairs: a CR at every odd offset
    std::vector<std::string> pairLines = {"p"};
    for (int i = 0; i < 70'000; ++i) {
        pairs += "\r\n";
        pairLines.emplace_back();
    }
    pairLines.pop_back();  // the final line end adds no line

    const ReadCase cases[] = {
        {"a line of 300 000 bytes", longLine + "\r\ntail", {longLine, "tail"}},
        {"a CR at the end of a block, its LF in the next",
         edgeLine + "\r\ntail",
         {edgeLine, "tail"}},
        {"CR LF pairs over several blocks", pairs, pairLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(Name("long.twr"), c.bytes);
        const auto lines = ReadLines(Name("long.twr"), c.bytes.size() + 1);
        EXPECT_TRUE(lines == c.lines) << "got " << lines.size() << " lines";
    }
}

// No timing is asserted; the times show how the 128-byte writes and the large read
// blocks behave on each platform.
TEST_F(TextFileTest, AMultiMegabyteLineIsWrittenAndReadWhole) {
    using Clock = std::chrono::steady_clock;
    const std::string line(4 << 20, 'm');
    const std::string name = Name("big.twr");

    const auto writeStart = Clock::now();
    TextFile file;
    file.Bind(name);
    file.OpenForWriting();
    file.WriteText(line);
    file.WriteLineEnd();
    file.WriteText("end");
    file.Close();
    EXPECT_EQ(RaisedCode(file), 0);
    const auto readStart = Clock::now();
    const auto lines = ReadLines(name, 3);
    const auto readEnd = Clock::now();

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0] == line);
    EXPECT_EQ(lines[1], "end");
    const auto ms = [](auto duration) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    };
    std::cout << "4 MiB line: written in " << ms(readStart - writeStart) << " ms, read in "
              << ms(readEnd - readStart) << " ms\n";
}

// ---- Writing ----

TEST_F(TextFileTest, WritesTheBytesExactly) {
    TextFile file;
    file.Bind(Name("exact.twr"));
    file.OpenForWriting();
    file.WriteChar('"');
    file.WriteText("\xFC\xDF a\0b"s);
    file.WriteText("");
    file.WriteChar('"');
    file.WriteLineEnd();
    file.Close();
    EXPECT_EQ(RaisedCode(file), 0);
    EXPECT_EQ(ReadFileBytes(Name("exact.twr")), "\"\xFC\xDF a\0b\"\r\n"s);
}

enum class Put { Text, Char, LineEnd };

struct WriteStep {
    const char* what;
    Put put;
    std::string bytes;  // for Put::LineEnd: CR LF
    std::size_t onDisk;
};

TEST_F(TextFileTest, TextReachesTheFileInBlocksOf128Bytes) {
    std::string pattern;
    for (int i = 0; i < 1000; ++i) {
        pattern += static_cast<char>('a' + i % 26);
    }
    const WriteStep steps[] = {
        {"127 bytes stay in the buffer", Put::Text, pattern.substr(0, 127), 0},
        {"a line end fills the block: its CR goes out", Put::LineEnd, "\r\n", 128},
        {"a character stays", Put::Char, "!", 128},
        {"1000 bytes more: seven more full blocks", Put::Text, pattern, 1024},
    };
    const std::string name = Name("blocks.twr");
    TextFile file;
    file.Bind(name);
    file.OpenForWriting();
    std::string written;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.put) {
            case Put::Text:
                file.WriteText(step.bytes);
                break;
            case Put::Char:
                file.WriteChar(step.bytes[0]);
                break;
            case Put::LineEnd:
                file.WriteLineEnd();
                break;
        }
        written += step.bytes;
        EXPECT_EQ(ReadFileBytes(name), written.substr(0, step.onDisk));
    }
    file.Close();
    EXPECT_EQ(RaisedCode(file), 0);
    EXPECT_EQ(ReadFileBytes(name), written);
}

TEST_F(TextFileTest, OpenForWritingCreatesOrEmptiesAtOnce) {
    WriteFileBytes(Name("old.twr"), "old content\r\n");
    for (const char* leaf : {"old.twr", "new.twr"}) {
        SCOPED_TRACE(leaf);
        TextFile file;
        file.Bind(Name(leaf));
        file.OpenForWriting();
        EXPECT_EQ(RaisedCode(file), 0);
        EXPECT_TRUE(FileExists(Name(leaf)));
        EXPECT_EQ(ReadFileBytes(Name(leaf)), "");
    }
}

TEST_F(TextFileTest, ARelativeNameIsTakenInTheWorkingDirectory) {
    {
        const WorkingDirectory here(folder_.Path());
        TextFile file;
        file.Bind("relative");  // no folder and no extension is added
        file.OpenForWriting();
        file.WriteText("r");
        file.Close();
        EXPECT_EQ(RaisedCode(file), 0);
    }
    EXPECT_EQ(ReadFileBytes(Name("relative")), "r");
}

// A device that is always full: writing out a block fails with 112 (disk full).
TEST_F(TextFileTest, AFailedWriteOutIsReportedAndAFailedCloseLeavesTheFileOpen) {
    TextFile file;
    file.Bind(kFullDevice);
    file.OpenForWriting();
    if (RaisedCode(file) != 0) {
        GTEST_SKIP() << kFullDevice << " cannot be opened here";
    }
    file.WriteText(std::string(100, 'a'));
    EXPECT_EQ(RaisedCode(file), 0) << "nothing went out yet";
    file.WriteText(std::string(100, 'b'));  // the first block goes out and fails
    file.WriteLineEnd();                    // later pieces are still taken
    EXPECT_EQ(RaisedCode(file), 112);
    EXPECT_EQ(RaisedCode(file), 0) << "the I/O test clears the code";

    file.Close();
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(RaisedCode(file), 112);

    file.WriteText("c");
    file.Release();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(RaisedCode(file), 0);
}

// ---- Opens, codes and messages ----

enum class Open { ForReading, ForWriting };

void OpenAs(TextFile& file, Open how) {
    if (how == Open::ForReading) {
        file.OpenForReading();
    } else {
        file.OpenForWriting();
    }
}

struct OpenFailure {
    const char* what;
    std::string leaf;
    Open how;
    int code;
    const char* message;
};

TEST_F(TextFileTest, FailedOpensRaiseTheSystemsCodeWithItsMessage) {
    fs::create_directory(folder_.Path() / "folder");
    const std::string tooLong(300, 'n');
    const OpenFailure cases[] = {
        {"a missing file", "missing.twr", Open::ForReading, 2, "Datei nicht gefunden"},
        {"a missing folder", "nofolder/x.twr", Open::ForReading, 3, "Ungültiger Dateiname"},
        {"a missing folder", "nofolder/x.twr", Open::ForWriting, 3, "Ungültiger Dateiname"},
        {"a folder", "folder", Open::ForReading, 5, "Dateizugriff verweigert"},
        {"a folder", "folder", Open::ForWriting, 5, "Dateizugriff verweigert"},
        // Not cut to 259 characters: the system refuses the name itself.
        {"a 300-character name", tooLong, Open::ForWriting, 206, "E/A-Fehler 206"},
#ifdef _WIN32
        {"a character Windows refuses", "a?b.twr", Open::ForWriting, 123, "E/A-Fehler 123"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + std::string(c.how == Open::ForReading ? ", reading" : ", writing"));
        TextFile file;
        file.Bind(Name(c.leaf));
        OpenAs(file, c.how);
        EXPECT_FALSE(file.IsOpen());
        const Raised raised = IOTestOutcome(file);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(raised.message, c.message);
        EXPECT_EQ(RaisedCode(file), 0) << "the I/O test clears the code";
    }
}

// The save probes its target and replaces it; a load only reads it.
TEST_F(TextFileTest, AWriteProtectedFileIsReadButNeitherEmptiedNorReplaced) {
    const std::string name = Name("protected.twr");
    const std::string source = Name("source.twr");
    WriteFileBytes(name, "kept\r\n");
    WriteFileBytes(source, "new");
    {
        const test::WriteProtectedFile protection(name);
        if (!protection.Active()) {
            GTEST_SKIP() << protection.WhyNot();
        }
        TextFile file;
        file.Bind(name);
        file.OpenForWriting();
        EXPECT_EQ(IOTestOutcome(file).message, "Dateizugriff verweigert");
        file.OpenForReading();
        EXPECT_EQ(file.ReadLine(), "kept");
        file.Close();
        EXPECT_EQ(RaisedCode(file), 0);

        auto kind = platform::TargetKind::Other;
        EXPECT_EQ(platform::ProbeWriteTarget(name, kind), 5);
        platform::FileHandle none;
        EXPECT_EQ(platform::ReplaceTarget(none, source, name), 5);
    }
    EXPECT_EQ(ReadFileBytes(name), "kept\r\n");
}

// Both opens let others read the file and nobody write it meanwhile; the save's probe
// finds the same.
TEST_F(TextFileTest, AFileHeldOpenForWritingRefusesBothOpensAndTheProbe) {
#ifdef _WIN32
    const std::string name = Name("held.twr");
    platform::FileHandle other;
    ASSERT_EQ(platform::OpenFileForWriting(name, other), 0);
    for (const Open how : {Open::ForReading, Open::ForWriting}) {
        TextFile file;
        file.Bind(name);
        OpenAs(file, how);
        const Raised raised = IOTestOutcome(file);
        EXPECT_EQ(raised.code, 32);
        EXPECT_EQ(raised.message, "E/A-Fehler 32");
    }
    auto kind = platform::TargetKind::Other;
    EXPECT_EQ(platform::ProbeWriteTarget(name, kind), 32);
#else
    GTEST_SKIP() << "POSIX has no share modes: another writer keeps no file from opening";
#endif
}

TEST_F(TextFileTest, WhileOpenOthersMayReadButNotWrite) {
#ifdef _WIN32
    const std::string name = Name("shared.twr");
    WriteFileBytes(name, "line\r\n");
    for (const Open how : {Open::ForReading, Open::ForWriting}) {
        TextFile file;
        file.Bind(name);
        OpenAs(file, how);
        ASSERT_EQ(RaisedCode(file), 0);
        EXPECT_EQ(ReadFileBytes(name), how == Open::ForReading ? "line\r\n" : "");
        platform::FileHandle writer;
        EXPECT_EQ(platform::OpenFileForWriting(name, writer), 32);
    }
#else
    GTEST_SKIP() << "POSIX has no share modes";
#endif
}

TEST_F(TextFileTest, IOTestRaisesOnlyAPendingCodeAndALaterFailureReplacesIt) {
    TextFile file;
    EXPECT_EQ(RaisedCode(file), 0);
    file.Bind(Name("missing.twr"));
    file.OpenForReading();  // 2
    file.Bind(Name("nofolder/x.twr"));
    file.OpenForWriting();  // 3 replaces it
    EXPECT_EQ(RaisedCode(file), 3);
    EXPECT_EQ(RaisedCode(file), 0);
}

// 103: the file is not open; 104: not open for reading; 105: not open for writing.
struct MisuseCase {
    const char* what;
    void (*act)(TextFile&);
    int code;
};

TEST_F(TextFileTest, OperationsThatDoNotFitTheStateOnlyRecordACode) {
    WriteFileBytes(Name("some.twr"), "x");
    const MisuseCase cases[] = {
        {"reading a closed file", [](TextFile& f) { f.ReadLine(); }, 103},
        {"testing the end of a closed file", [](TextFile& f) { EXPECT_TRUE(f.EndOfFile()); }, 103},
        {"writing a closed file", [](TextFile& f) { f.WriteText("x"); }, 103},
        {"closing a closed file", [](TextFile& f) { f.Close(); }, 103},
        {"reading a file open for writing",
         [](TextFile& f) {
             f.OpenForWriting();
             f.ReadLine();
         },
         104},
        {"testing the end of a file open for writing",
         [](TextFile& f) {
             f.OpenForWriting();
             EXPECT_TRUE(f.EndOfFile());
         },
         104},
        {"writing a file open for reading",
         [](TextFile& f) {
             f.OpenForReading();
             f.WriteLineEnd();
         },
         105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextFile file;
        file.Bind(Name("some.twr"));
        EXPECT_NO_THROW(c.act(file));
        EXPECT_EQ(RaisedCode(file), c.code);
    }
}

// ---- Closing after a failure ----

struct Releasing {
    const char* what;
    void (*act)(TextFile&);
};

TEST_F(TextFileTest, BindReleaseAndTheDestructorWriteOutAndClose) {
    const Releasing releases[] = {
        {"bind", [](TextFile& f) { f.Bind("other.twr"); }},
        {"release", [](TextFile& f) { f.Release(); }},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.what);
        TextFile file;
        file.Bind(Name("open.twr"));
        file.OpenForWriting();
        file.WriteText("abc");
        file.ReadLine();  // leaves a failure pending (104), which is dropped
        release.act(file);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(RaisedCode(file), 0);
        EXPECT_EQ(ReadFileBytes(Name("open.twr")), "abc");
    }
    {
        TextFile file;
        file.Bind(Name("open.twr"));
        file.OpenForWriting();
        file.WriteText("def");
    }
    EXPECT_EQ(ReadFileBytes(Name("open.twr")), "def");
    // On Windows a handle left open would refuse this open (32).
    TextFile again;
    again.Bind(Name("open.twr"));
    again.OpenForWriting();
    EXPECT_EQ(RaisedCode(again), 0);
}

// ---- The standard streams (an empty name) ----

TEST_F(TextFileTest, AnEmptyNameWithoutStandardStreams) {
    int writeCode = -1;
    bool writeOpen = true;
    int openReadCode = -1;
    bool readOpen = false;
    bool end = false;
    int endCode = -1;
    {
        const test::ReplacedStandardStreams none;
        TextFile file;
        file.Bind("");
        file.OpenForWriting();
        writeOpen = file.IsOpen();
        writeCode = RaisedCode(file);
        file.OpenForReading();
        readOpen = file.IsOpen();
        openReadCode = RaisedCode(file);
        end = file.EndOfFile();
        endCode = RaisedCode(file);
        file.Close();
    }
    EXPECT_FALSE(writeOpen);
    EXPECT_EQ(writeCode, 105);
    EXPECT_TRUE(readOpen) << "reading makes no test at the open";
    EXPECT_EQ(openReadCode, 0);
    EXPECT_TRUE(end);
    EXPECT_EQ(endCode, 6);
}

// Close lets the process's standard streams go without closing them: the second writer
// finds standard output still there.
TEST_F(TextFileTest, AnEmptyNameReadsStandardInputAndWritesStandardOutput) {
    WriteFileBytes(Name("in.twr"), "one\r\ntwo");
    std::vector<std::string> lines;
    int codes = 0;
    {
        const test::ReplacedStandardStreams streams(Name("in.twr"), Name("out.twr"));
        TextFile reader;
        reader.Bind("");
        reader.OpenForReading();
        while (!reader.EndOfFile()) {
            lines.push_back(reader.ReadLine());
        }
        reader.Close();
        codes += RaisedCode(reader);
        for (const char* text : {"first", "second"}) {
            TextFile writer;
            writer.Bind("");
            writer.OpenForWriting();
            writer.WriteText(text);
            writer.WriteLineEnd();
            writer.Close();
            codes += RaisedCode(writer);
        }
    }
    EXPECT_EQ(codes, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadFileBytes(Name("out.twr")), "first\r\nsecond\r\n");
}

// A file seam whose handles are all consoles, or none is: it serves `bytes` from memory
// to any name and to standard input, and records what each read asks for.
class ConsoleStandIn final : public platform::FileSystem {
  public:
    ConsoleStandIn(std::string bytes, bool console) : bytes_(std::move(bytes)), console_(console) {}
    const std::vector<std::size_t>& Asked() const noexcept { return asked_; }

    platform::IoCode OpenForReading(const std::string&, platform::FileHandle& file) override {
        file = platform::FileHandle::Borrowing(0);
        return 0;
    }
    platform::FileHandle StandardInput() override { return platform::FileHandle::Borrowing(0); }
    bool IsConsole(const platform::FileHandle& file) noexcept override {
        return file.IsHeld() && console_;
    }
    platform::IoCode Read(platform::FileHandle&, char* buffer, std::size_t capacity,
                          std::size_t& got) noexcept override {
        asked_.push_back(capacity);
        got = std::min(capacity, bytes_.size() - served_);
        std::copy_n(bytes_.data() + served_, got, buffer);
        served_ += got;
        return 0;
    }
    platform::IoCode Close(platform::FileHandle& file) noexcept override { return file.Close(); }

    // Nothing else is asked of it.
    platform::IoCode OpenForWriting(const std::string&, platform::FileHandle&) override {
        return 5;
    }
    platform::IoCode CreateNewFile(const std::string&, platform::FileHandle&) override { return 5; }
    platform::IoCode OpenForUpdate(const std::string&, platform::FileHandle&) override { return 5; }
    platform::FileHandle StandardOutput() override { return {}; }
    bool HasStandardOutput() override { return false; }
    platform::IoCode Write(platform::FileHandle&, const char*, std::size_t) noexcept override {
        return 5;
    }
    platform::IoCode ProbeWriteTarget(const std::string&, platform::TargetKind&) override {
        return 5;
    }
    platform::IoCode ResolveFinalName(const std::string&, platform::SaveName&) override {
        return 5;
    }
    void RemoveStaleTempFiles(const std::string&) override {}
    platform::IoCode CreateTempFileBeside(const std::string&, std::string&,
                                          platform::FileHandle&) override {
        return 5;
    }
    platform::IoCode CreateTempFileElsewhere(const std::string&, std::string&,
                                             platform::FileHandle&) override {
        return 5;
    }
    platform::IoCode Flush(platform::FileHandle&) noexcept override { return 5; }
    platform::IoCode SeekToStart(platform::FileHandle&) noexcept override { return 5; }
    platform::IoCode SeekTo(platform::FileHandle&, std::uint64_t) noexcept override { return 5; }
    platform::IoCode ReplaceTarget(platform::FileHandle&, const std::string&,
                                   const std::string&) override {
        return 5;
    }
    platform::IoCode MoveReplacing(const std::string&, const std::string&) override { return 5; }
    void RemoveFileQuietly(const std::string&) override {}
    platform::IoCode MarkReadOnly(const std::string&) override { return 5; }
    platform::IoCode ListFiles(const std::string&, std::vector<std::string>&) override { return 5; }
    platform::IoCode CreateFolder(const std::string&) override { return 5; }
    platform::IoCode NameExists(const std::string&, bool&) override { return 5; }

  private:
    std::string bytes_;
    bool console_;
    std::size_t served_ = 0;
    std::vector<std::size_t> asked_;
};

// A console refuses reads of more than 16 KiB on Windows 7: standard input typed by
// hand, or a console opened by name, is read in pieces of that size, and a line longer
// than a piece still comes whole. Files and pipes are read in 64 KiB blocks.
TEST_F(TextFileTest, AConsoleIsNeverAskedForMoreThan16KiB) {
    const std::string longLine(40'000, 'c');
    const struct {
        const char* what;
        std::string name;
        bool console;
        std::size_t mostAsked;
    } cases[] = {
        {"standard input from a console", "", true, 16 * 1024},
        {"a console opened by name", "CONIN$", true, 16 * 1024},
        {"standard input from a file or pipe", "", false, 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleStandIn files(longLine + "\r\ntail\r\n", c.console);
        TextFile file(files);
        file.Bind(c.name);
        file.OpenForReading();
        std::vector<std::string> lines;
        while (!file.EndOfFile()) {
            lines.push_back(file.ReadLine());
        }
        file.Close();
        EXPECT_EQ(RaisedCode(file), 0);
        EXPECT_TRUE(lines == (std::vector<std::string>{longLine, "tail"}));
        ASSERT_FALSE(files.Asked().empty());
        EXPECT_EQ(*std::max_element(files.Asked().begin(), files.Asked().end()), c.mostAsked);
    }
}

// The system's answer: a disk file is no console.
TEST_F(TextFileTest, ADiskFileIsNoConsole) {
    WriteFileBytes(Name("disk.twr"), "x");
    platform::FileHandle handle;
    ASSERT_EQ(platform::OpenFileForReading(Name("disk.twr"), handle), 0);
    EXPECT_FALSE(platform::IsConsole(handle));
    EXPECT_FALSE(platform::IsConsole(platform::FileHandle()));
}

// ---- Replacing a target in one step ----

struct ProbeCase {
    const char* what;
    std::string name;
    int code;
    platform::TargetKind kind;  // where the code is 0
};

TEST_F(TextFileTest, ProbingATargetReportsWhatOpeningItForWritingWould) {
    using platform::TargetKind;
    WriteFileBytes(Name("existing.twr"), "kept");
    fs::create_directory(folder_.Path() / "folder");
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    const ProbeCase cases[] = {
        {"a missing file", Name("missing.twr"), 0, TargetKind::Missing},
        {"an existing file", Name("existing.twr"), 0, TargetKind::RegularFile},
        {"a device", device, 0, TargetKind::Other},
        {"a missing folder", Name("nofolder/x.twr"), 3, {}},
        {"a folder", Name("folder"), 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto kind = TargetKind::Other;
        EXPECT_EQ(platform::ProbeWriteTarget(c.name, kind), c.code);
        if (c.code == 0) {
            EXPECT_EQ(kind, c.kind);
        } else {
            TextFile file;
            file.Bind(c.name);
            file.OpenForWriting();
            EXPECT_EQ(RaisedCode(file), c.code) << "the real open disagrees";
        }
    }
    EXPECT_FALSE(FileExists(Name("missing.twr")));
    EXPECT_EQ(ReadFileBytes(Name("existing.twr")), "kept");
}

// Windows refuses to create over an existing hidden file. Wine does not, so only the
// probe is checked here.
TEST_F(TextFileTest, ProbingAHiddenTargetIsRefused) {
#ifdef _WIN32
    const std::string hidden = Name("hidden.twr");
    WriteFileBytes(hidden, "kept");
    ASSERT_TRUE(test::MarkHidden(hidden));
    auto kind = platform::TargetKind::Other;
    EXPECT_EQ(platform::ProbeWriteTarget(hidden, kind), 5);
#else
    GTEST_SKIP() << "POSIX has no hidden attribute";
#endif
}

// "target.twr.<computer>.<process>.<number>.tmp": a file left by a killed save shows what
// it belongs to and who made it.
void ExpectTempNameFor(const std::string& tempName, const std::string& folder) {
    const std::string prefix = folder + "target.twr.";
    ASSERT_EQ(tempName.substr(0, prefix.size()), prefix);
    const platform::TempOwner self = platform::ThisProcessAsOwner();
    const platform::TempNameFound found =
        platform::ParseTempLeaf(tempName.substr(folder.size()), "target.twr");
    EXPECT_EQ(found.kind, platform::TempNameKind::Owned) << tempName;
    EXPECT_EQ(found.owner.computer, self.computer);
    EXPECT_EQ(found.owner.process, self.process);
    EXPECT_NE(tempName.find("." + std::to_string(self.process) + "."), std::string::npos)
        << "the process id as the task manager shows it";
}

TEST_F(TextFileTest, TempFilesAreNewEmptyNamedAfterAndBesideTheTarget) {
    std::string first;
    std::string second;
    platform::FileHandle firstHeld;
    platform::FileHandle secondHeld;
    ASSERT_EQ(platform::CreateTempFileBeside(Name("target.twr"), first, firstHeld), 0);
    ASSERT_EQ(platform::CreateTempFileBeside(Name("target.twr"), second, secondHeld), 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(firstHeld.IsOwned());
    EXPECT_EQ(ReadFileBytes(first), "") << "others may read it while it is held";
    EXPECT_EQ(test::FolderEntries(folder_.Path()).size(), 2u);
    ExpectTempNameFor(first, Name(""));

    std::string unused;
    platform::FileHandle none;
    EXPECT_EQ(platform::CreateTempFileBeside(Name("nofolder/target.twr"), unused, none), 3);
    EXPECT_FALSE(none.IsHeld());

    firstHeld.Close();
    secondHeld.Close();
    platform::RemoveFileQuietly(first);
    platform::RemoveFileQuietly(second);
    platform::RemoveFileQuietly(second);  // a missing file is no failure
    EXPECT_TRUE(test::FolderEntries(folder_.Path()).empty());
}

// A short name of the program's own, marked with the target's name, so that a target
// with a long name still gets one, and the leftovers of one target are told apart.
TEST_F(TextFileTest, TempFilesElsewhereGoToTheSystemsTemporaryFolder) {
    const test::TempFolder systemTemp;
    const test::RedirectedTempFolder redirected(systemTemp.Path().string());
    std::string temp;
    platform::FileHandle held;
    const std::string longLeaf = std::string(248, 'x') + ".twr";
    ASSERT_EQ(platform::CreateTempFileElsewhere(Name(longLeaf), temp, held), 0);
    const std::string leaf = temp.substr((systemTemp / "").size());
    EXPECT_EQ(leaf.substr(0, 19), "TW-ReportDef-Saver.") << temp;
    EXPECT_LT(leaf.size(), 80u) << temp;
    EXPECT_EQ(platform::ParseTempLeaf(leaf, platform::ElsewhereHead(Name(longLeaf))).kind,
              platform::TempNameKind::Owned);
    EXPECT_EQ(platform::ParseTempLeaf(leaf, platform::ElsewhereHead(Name("other.twr"))).kind,
              platform::TempNameKind::NotOurs);
    EXPECT_TRUE(test::FolderEntries(folder_.Path()).empty());
    held.Close();
    platform::RemoveFileQuietly(temp);
    EXPECT_TRUE(test::FolderEntries(systemTemp.Path()).empty());
}

// What the sweep removes, beside the target and in the system's temporary folder: a
// leftover of a process of this computer that has ended, and any leftover older than an
// hour. It leaves a read-only one (a failed save named it in its message), one of a
// process still running (held open or not: on Windows a running save's file is closed
// for a moment while ReplaceFileA takes it), one of another computer younger than an
// hour, and every file of another name.
TEST_F(TextFileTest, TheSweepRemovesOnlyAbandonedLeftovers) {
    using platform::TempLeaf;
    const test::TempFolder systemTemp;
    const test::RedirectedTempFolder redirected(systemTemp.Path().string());
    const std::string target = Name("target.twr");
    const std::string elsewhere = platform::ElsewhereHead(target);
    const platform::TempOwner self = platform::ThisProcessAsOwner();
    const test::RunningProcess running;
    const std::uint32_t ended = test::IdOfAnEndedProcess();
    ASSERT_NE(running.Id(), 0u);
    ASSERT_NE(ended, 0u);
    const platform::TempOwner endedHere{self.computer, ended};
    const platform::TempOwner runningHere{self.computer, running.Id()};
    const platform::TempOwner otherComputer{self.computer ^ 1u, ended};

    struct Leftover {
        const char* what;
        std::string name;
        bool twoHoursOld;
        bool readOnly;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"of an ended process", Name(TempLeaf("target.twr", endedHere, 1)), false, false, true},
        {"of a running process", Name(TempLeaf("target.twr", runningHere, 2)), false, false, false},
        {"of this process", Name(TempLeaf("target.twr", self, 3)), false, false, false},
        {"of an ended process, read-only", Name(TempLeaf("target.twr", endedHere, 4)), false, true,
         false},
        {"of another computer", Name(TempLeaf("target.twr", otherComputer, 5)), false, false,
         false},
        {"of another computer, 2 h old", Name(TempLeaf("target.twr", otherComputer, 6)), true,
         false, true},
        {"of a running process, 2 h old", Name(TempLeaf("target.twr", runningHere, 7)), true, false,
         true},
        {"read-only and 2 h old", Name(TempLeaf("target.twr", otherComputer, 8)), true, true,
         false},
        {"of an earlier version", Name("target.twr.0a1b2c.tmp"), false, false, false},
        {"of an earlier version, 2 h old", Name("target.twr.ffffff.tmp"), true, false, true},
        {"elsewhere, of an ended process", systemTemp / TempLeaf(elsewhere, endedHere, 9), false,
         false, true},
        {"elsewhere, of a running process", systemTemp / TempLeaf(elsewhere, runningHere, 10),
         false, false, false},
        {"elsewhere, of another computer, 2 h old",
         systemTemp / TempLeaf(elsewhere, otherComputer, 11), true, false, true},
        // Files of other names, however old.
        {"of another target", Name(TempLeaf("other.twr", endedHere, 12)), true, false, false},
        {"of another target elsewhere",
         systemTemp / TempLeaf(platform::ElsewhereHead(Name("other.twr")), endedHere, 13), true,
         false, false},
        {"the target", target, true, false, false},
        {"no number", Name("target.twr.tmp"), true, false, false},
        {"five digits", Name("target.twr.0a1b2.tmp"), true, false, false},
        {"seven digits", Name("target.twr.0a1b2cd.tmp"), true, false, false},
        {"not hex", Name("target.twr.0a1b2g.tmp"), true, false, false},
        {"a longer name", Name("xtarget.twr.0a1b2c.tmp"), true, false, false},
        {"another ending", Name("target.twr.0a1b2c.tmpx"), true, false, false},
    };
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const Leftover& leftover : leftovers) {
        WriteFileBytes(leftover.name, "left behind");
        if (leftover.twoHoursOld) {
            fs::last_write_time(leftover.name, twoHoursAgo);
        }
        if (leftover.readOnly) {
            ASSERT_EQ(platform::MarkReadOnly(leftover.name), 0);
        }
    }
    std::string held;
    platform::FileHandle holding;
    ASSERT_EQ(platform::CreateTempFileBeside(target, held, holding), 0);
    fs::create_directory(Name(TempLeaf("target.twr", endedHere, 14)));  // a folder

    platform::RemoveStaleTempFiles(target);
    for (const Leftover& leftover : leftovers) {
        EXPECT_NE(FileExists(leftover.name), leftover.removed) << leftover.what;
    }
    EXPECT_TRUE(FileExists(held)) << "a running save's file";
    EXPECT_TRUE(fs::is_directory(Name(TempLeaf("target.twr", endedHere, 14))));
    for (const Leftover& leftover : leftovers) {
        if (leftover.readOnly) {  // Windows removes no read-only file
            fs::permissions(leftover.name, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// The sweep looks for leftovers there too.
TEST_F(TextFileTest, TempFilesForABareOrDriveRelativeNameGoToTheWorkingDirectory) {
    const WorkingDirectory here(folder_.Path());
    const std::uint32_t ended = test::IdOfAnEndedProcess();
    ASSERT_NE(ended, 0u);
    const platform::TempOwner endedHere{platform::ThisProcessAsOwner().computer, ended};
    std::vector<std::string> targets = {"target.twr"};
#ifdef _WIN32
    // "C:target.twr" names a file in drive C's working folder, not in its root.
    targets.push_back(folder_.Path().string().substr(0, 2) + "target.twr");
#endif
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        std::string temp;
        platform::FileHandle held;
        ASSERT_EQ(platform::CreateTempFileBeside(target, temp, held), 0);
        EXPECT_EQ(test::FolderEntries(folder_.Path()).size(), 1u) << temp;
        held.Close();
        platform::RemoveFileQuietly(temp);

        WriteFileBytes(Name(platform::TempLeaf("target.twr", endedHere, 1)), "left behind");
        platform::RemoveStaleTempFiles(target);
        EXPECT_TRUE(test::FolderEntries(folder_.Path()).empty()) << "the leftover stays";
    }
}

// The temporary file is written, flushed and read back through the handle it is held
// by, then takes the target's name on each road, with or without a target to replace.
TEST_F(TextFileTest, ReplacingLeavesExactlyTheNewBytes) {
    for (const auto road :
         {platform::ReplaceRoad::ForThisSystem, platform::ReplaceRoad::KeepIdentity,
          platform::ReplaceRoad::OneRename}) {
        for (const bool targetExists : {true, false}) {
            SCOPED_TRACE(std::string(targetExists ? "existing target" : "missing target") +
                         ", road " + std::to_string(static_cast<int>(road)));
            const std::string target = Name("target.twr");
            if (targetExists) {
                WriteFileBytes(target, "old and longer content\r\n");
            }
            std::string temp;
            platform::FileHandle held;
            ASSERT_EQ(platform::CreateTempFileBeside(target, temp, held), 0);
            ASSERT_EQ(platform::Write(held, "new\r\n", 5), 0);
            ASSERT_EQ(platform::Flush(held), 0);
            ASSERT_EQ(platform::SeekToStart(held), 0);
            char back[8] = {};
            std::size_t got = 0;
            ASSERT_EQ(platform::Read(held, back, sizeof back, got), 0);
            EXPECT_EQ(std::string(back, got), "new\r\n");

            EXPECT_EQ(platform::ReplaceTarget(held, temp, target, road), 0);
            held.Close();
            EXPECT_EQ(ReadFileBytes(target), "new\r\n");
            EXPECT_EQ(test::FolderEntries(folder_.Path()), std::vector<std::string>{"target.twr"});
            platform::RemoveFileQuietly(target);
        }
    }
}

TEST_F(TextFileTest, ReplacingAFolderIsRefused) {
    const std::string source = Name("source.twr");
    WriteFileBytes(source, "new");
    fs::create_directory(folder_.Path() / "folder");
    platform::FileHandle none;
    EXPECT_EQ(platform::ReplaceTarget(none, source, Name("folder")), 5);
    EXPECT_EQ(ReadFileBytes(source), "new");
}

// The name a save replaces is the given one, also where a link lies on the way; only a
// target that is itself a symbolic link is followed to its file (a relative link's file
// by its full name), and one that leads nowhere is written through in place. Wine shows
// a link as a plain file: there the name it resolves is taken wherever it differs
// (the rule for Windows itself is stated in save_name_test.cpp).
TEST_F(TextFileTest, OnlyATargetThatIsASymbolicLinkIsFollowed) {
    fs::create_directory(folder_.Path() / "real");
    const std::string real = platform::JoinPath(Name("real"), "layout.twr");
    const std::string missing = platform::JoinPath(Name("real"), "missing.twr");
    WriteFileBytes(real, "bytes");
    const std::string link = Name("link.twr");
    const std::string nowhere = Name("nowhere.twr");
    std::vector<std::pair<std::string, std::string>> links = {{real, link}, {missing, nowhere}};
#ifndef _WIN32
    // Wine would show the linked folder as a folder of its own, and remove what is in it.
    const std::string viaLinkedFolder = platform::JoinPath(Name("linked"), "layout.twr");
    links.emplace_back(Name("real"), Name("linked"));
#endif
    for (const auto& [to, from] : links) {
        const std::string whyNot = test::MakeSymbolicLink(to, from);
        if (!whyNot.empty()) {
            GTEST_SKIP() << whyNot;
        }
    }
    struct Case {
        const char* what;
        std::string given;
        platform::SaveName expected;
    };
    std::vector<Case> cases = {
        {"a plain file", real, {real, false}},
        {"a missing file", missing, {missing, false}},
        {"a link to a file", link, {real, false}},
#ifdef _WIN32
        {"a link that leads nowhere: Wine shows no such link", nowhere, {nowhere, false}},
#else
        {"a link that leads nowhere", nowhere, {nowhere, true}},
        {"a file in a linked folder", viaLinkedFolder, {viaLinkedFolder, false}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SaveName chosen;
        ASSERT_EQ(platform::ResolveFinalName(c.given, chosen), 0);
        EXPECT_EQ(chosen.name, c.expected.name);
        EXPECT_EQ(chosen.inPlace, c.expected.inPlace);
    }
    {
        const WorkingDirectory here(folder_.Path());
        platform::SaveName chosen;
        ASSERT_EQ(platform::ResolveFinalName("link.twr", chosen), 0);
        EXPECT_EQ(chosen.name, real);
        const std::string relative = platform::JoinPath("real", "layout.twr");
        ASSERT_EQ(platform::ResolveFinalName(relative, chosen), 0);
        EXPECT_EQ(chosen.name, relative) << "a relative name that is no link stays as given";
    }
    // The scratch folder's removal (std::filesystem under Wine) does not return from a
    // link to a file beside it: the links go first.
    for (const auto& made : links) {
        platform::RemoveFileQuietly(made.second);
    }
}

}  // namespace
}  // namespace tw
