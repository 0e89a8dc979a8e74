// The figures under Wine, measured in one run and interleaved: each round runs every
// figure once with ours and once with its baseline, ours first in even rounds and
// second in odd ones, so that a slow moment of the machine falls on both. Wall-clock
// seconds, one sample a line ("sample", figure, variant, round, seconds), which
// bench/report.py turns into medians, spreads and ratios.
//
// Besides the times: the program's file size, and the peak memory of a load of one
// 50 MB line (in bytes, each in a process of its own) against the line's size.
//
//   wine_bench.exe [rounds]     (default 9 rounds)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bare_registry_loops.h"
#include "bench_inputs.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "process_timing.h"
#include "registry_store_win32.h"
#include "report_transfer.h"
#include "save_road.h"
#include "undo_records.h"

namespace tw::bench {
namespace {

// In-process figures take milliseconds: each round takes this many samples of them.
constexpr int kInProcessSamplesPerRound = 5;
constexpr std::size_t kLongCaptionBytes = 50 * 1024 * 1024;
constexpr int kPeakSamples = 3;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string TypeKeyForReg(ReportType type) {
    std::string key =
        "HKEY_CURRENT_USER\\" + std::string(kSettingsRoot) + std::string(TypeSegment(type));
    key.pop_back();
    return key;
}

void CreateKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("cannot create " + path);
    }
    RegCloseKey(key);
}

// Seconds, or bytes for the size and memory figures; negative where the run failed.
void PrintSample(const char* figure, const char* variant, int round, double value) {
    if (value < 0) {
        std::fprintf(stderr, "%s (%s) failed in round %d\n", figure, variant, round);
        return;
    }
    std::printf("sample\t%s\t%s\t%d\t%.9f\n", figure, variant, round, value);
    std::fflush(stdout);
}

double FileSize(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &attributes)) {
        return -1;
    }
    return static_cast<double>(attributes.nFileSizeLow) +
           static_cast<double>(attributes.nFileSizeHigh) * 4294967296.0;
}

// The peak of a load of one long line, each sample in a fresh process.
void PeakMemory(const ScratchFolder& folder, const std::string& process) {
    const std::string line =
        folder.Write("long-line.twr", LineWithCaption(std::string(kLongCaptionBytes, 'x')));
    const std::string output = folder / "peak.txt";
    for (int sample = 0; sample < kPeakSamples; ++sample) {
        double growth = -1;
        // The list report's keys: the table's and the single comic's hold the other data.
        if (RunToEnd(process + " peak " + Quoted(line) + " 1", output) >= 0) {
            std::ifstream in(output);
            in >> growth;
        }
        // Gone at once: the registry server would otherwise write 50 MB to disk at each
        // of its periodic saves, and slow down every figure behind this one.
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kSettingsRoot) + "List\\Titel").c_str());
        PrintSample("peak_memory_50MB_line", "ours", sample, growth);
        PrintSample("peak_memory_50MB_line", "line", sample, FileSize(line));
    }
}

double Timed(const std::function<void()>& run) {
    const double start = Now();
    run();
    return Now() - start;
}

// Two files loaded by turns, so that each load changes every attribute.
class ByTurns {
  public:
    ByTurns(std::string first, std::string second) : files_{std::move(first), std::move(second)} {}
    const std::string& Next() {
        second_ = !second_;
        return files_[second_ ? 1 : 0];
    }

  private:
    std::string files_[2];
    bool second_ = false;
};

// One sample of ours and one of the baseline, in the order the round asks for.
void Pair(int round, const char* figure, const std::function<double()>& ours, const char* baseline,
          const std::function<double()>& base) {
    if (round % 2 == 0) {
        PrintSample(figure, "ours", round, ours());
        PrintSample(figure, baseline, round, base());
    } else {
        PrintSample(figure, baseline, round, base());
        PrintSample(figure, "ours", round, ours());
    }
}

// The system's folder for temporary files (GetTempPathA: TMP, then TEMP) pointed at
// `folder` for as long as this lives.
class TempFolderAt {
  public:
    explicit TempFolderAt(const std::string& folder) {
        for (const char* name : {"TMP", "TEMP"}) {
            char value[MAX_PATH + 1] = {};
            const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
            saved_.emplace_back(name, length > 0 && length < sizeof value ? value : "");
            SetEnvironmentVariableA(name, folder.c_str());
        }
    }
    TempFolderAt(const TempFolderAt&) = delete;
    TempFolderAt& operator=(const TempFolderAt&) = delete;
    ~TempFolderAt() {
        for (const auto& [name, value] : saved_) {
            SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A save beside 50,000 other files against one in an empty folder: the sweep of
// leftovers alone, with the target's folder full and with %TEMP% full, and the whole
// save (which Wine slows by itself: it looks through the folder for a new file's name).
struct FullFolder {
    static constexpr std::size_t kOtherFiles = 50'000;

    explicit FullFolder(const ScratchFolder& folder)
        : full(folder / "full"),
          empty(folder / "empty"),
          fullTarget(full + "\\layout.twr"),
          emptyTarget(empty + "\\layout.twr") {
        CreateDirectoryA(full.c_str(), nullptr);
        CreateDirectoryA(empty.c_str(), nullptr);
        const double start = Now();
        FillFolder(full, kOtherFiles);
        std::fprintf(stderr, "wine_bench: %zu files written in %.1f s\n", kOtherFiles,
                     Now() - start);
    }

    void Round(int round, ReportTransfer& transfer) const {
        const auto sweep = [](const std::string& target) {
            return Timed([&] { platform::RemoveStaleTempFiles(target); });
        };
        Pair(
            round, "sweep_full_folder", [&] { return sweep(fullTarget); }, "empty_folder",
            [&] { return sweep(emptyTarget); });
        Pair(
            round, "sweep_full_temp",
            [&] {
                const TempFolderAt temp(full);
                return sweep(emptyTarget);
            },
            "empty_folder", [&] { return sweep(emptyTarget); });
        Pair(
            round, "save_38_full_folder",
            [&] { return Timed([&] { transfer.Save(fullTarget, ReportType::Table); }); },
            "empty_folder",
            [&] { return Timed([&] { transfer.Save(emptyTarget, ReportType::Table); }); });
    }

    std::string full;
    std::string empty;
    std::string fullTarget;
    std::string emptyTarget;
};

// Whether Wine leaves the programs' windows to a window manager (Wine's default) or
// draws their frames itself (as the test prefixes have it). Read at each start.
void SetManagedWindows(bool managed) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr,
                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(managed ? "Y" : "N"),
                   2);
    RegCloseKey(key);
}

// Start-up and exit of the program and of the empty window, one launch each.
void WindowPair(int round, bool managed) {
    SetManagedWindows(managed);
    struct Figures {
        double start = -1;
        WindowedProgram::Exit exit;
    } ours, empty;
    auto run = [](const char* program, const char* windowClass, Figures& figures) {
        WindowedProgram launched(program, windowClass);
        figures.start = launched.StartSeconds();
        figures.exit = launched.CloseAndWait();
    };
    if (round % 2 == 0) {
        run(TW_PROGRAM_PATH, "TForm1", ours);
        run(TW_EMPTY_WINDOW_PATH, "EmptyWindow", empty);
    } else {
        run(TW_EMPTY_WINDOW_PATH, "EmptyWindow", empty);
        run(TW_PROGRAM_PATH, "TForm1", ours);
    }
    const std::string suffix = managed ? "_managed" : "_unmanaged";
    const std::pair<std::string, const Figures*> programs[] = {{"ours", &ours},
                                                               {"empty_window", &empty}};
    for (const auto& [variant, figures] : programs) {
        PrintSample(("startup" + suffix).c_str(), variant.c_str(), round, figures->start);
        PrintSample(("exit_windows" + suffix).c_str(), variant.c_str(), round,
                    figures->exit.windowsSeconds);
        PrintSample(("exit_linux" + suffix).c_str(), variant.c_str(), round,
                    figures->exit.linuxSeconds);
    }
}

// `onlyRecords`: the load with its undo record against one without, alone (a minute, where
// the whole run takes many).
int RunAll(int rounds, bool onlyRecords) {
    ScratchFolder folder;
    const std::string layout38 = folder.Write("layout38.twr", SampleLayout());
    const std::string layout38Altered =
        folder.Write("layout38-altered.twr", AlteredLayout(SampleLayout()));
    const std::string entries10k = folder.Write("entries10000.twr", DistinctEntries(10000));
    const std::string entries10kAltered =
        folder.Write("entries10000-altered.twr", AlteredLayout(DistinctEntries(10000)));
    ByTurns layouts(layout38, layout38Altered);
    const std::string saved = folder / "saved.twr";
    const std::string savedBare = folder / "saved-bare.twr";
    const std::string table38Reg = folder / "table38.reg";
    const std::string comic10kReg = folder / "comic10000.reg";
    const std::string exportedReg = folder / "exported.reg";
    const ReportType table = ReportType::Table;
    const ReportType comic = ReportType::Comic;  // the 10,000 entries, apart from the 38
    for (ReportType type : {table, ReportType::List, comic}) {
        CreateKey(std::string(kSettingsRoot) + std::string(TypeSegment(type)) + "Properties");
    }

    Win32RegistryStore store;
    ReportTransfer transfer(store);
    // As the command line keeps them: in the prefix's application-data folder.
    UndoRecords records(platform::SystemFiles(), UserRecordPlace());
    // The program's load, with its record or without, under the lock (taken untimed: the
    // processes below need it between the samples).
    const auto wholeLoad = [&](const std::string& file, RecordPolicy policy) {
        const InstanceLock lock(InstanceLock::UserLockName(), InstanceLock::kWaitMilliseconds);
        LayoutSteps steps(lock, store, platform::SystemFiles(), records);
        return Timed([&] { steps.Load(file, ReportType::Table, policy); });
    };
    const auto recordPair = [&](int sample) {
        Pair(
            sample, "load_38_record",
            [&] { return wholeLoad(layouts.Next(), RecordPolicy::Required); }, "no_record",
            [&] { return wholeLoad(layouts.Next(), RecordPolicy::InMemory); });
    };
    if (onlyRecords) {
        for (int sample = 0; sample < rounds * kInProcessSamplesPerRound; ++sample) {
            recordPair(sample);
        }
        return 0;
    }
    // The same data for reg import: what reg export makes of the loaded keys.
    transfer.Load(layout38, table);
    transfer.Load(entries10k, comic);
    if (RunToEnd("reg.exe export " + Quoted(TypeKeyForReg(table)) + " " + Quoted(table38Reg) +
                 " /y") < 0 ||
        RunToEnd("reg.exe export " + Quoted(TypeKeyForReg(comic)) + " " + Quoted(comic10kReg) +
                 " /y") < 0) {
        throw std::runtime_error("reg export failed");
    }
    const auto prepared38 = PrepareEntries(layout38, table);
    const auto prepared10k = PrepareEntries(entries10k, comic);
    const std::string process = Quoted(TW_TRANSFER_PROCESS_PATH);
    const std::string program = Quoted(TW_PROGRAM_PATH);  // its command line, as a script runs it

    const FullFolder fullFolder(folder);
    // /once applied once: every run of it below finds the content applied and skips.
    if (RunToEnd(program + " /load " + Quoted(layout38) + " /type Tabelle /once /q") < 0) {
        throw std::runtime_error("/load /once failed");
    }

    PrintSample("exe_size", "ours", 0, FileSize(TW_PROGRAM_PATH));
    PrintSample("exe_size", "empty_window", 0, FileSize(TW_EMPTY_WINDOW_PATH));

    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kInProcessSamplesPerRound; ++i) {
            const int sample = round * kInProcessSamplesPerRound + i;
            Pair(
                sample, "load_38", [&] { return Timed([&] { transfer.Load(layout38, table); }); },
                "bare_loop", [&] { return Timed([&] { BareLoad(layout38, table, prepared38); }); });
            Pair(
                sample, "save_38", [&] { return Timed([&] { transfer.Save(saved, table); }); },
                "bare_loop", [&] { return Timed([&] { BareSave(savedBare, table); }); });
            recordPair(sample);
        }
        Pair(
            round, "load_10000", [&] { return Timed([&] { transfer.Load(entries10k, comic); }); },
            "bare_loop", [&] { return Timed([&] { BareLoad(entries10k, comic, prepared10k); }); });

        // reg import puts the first layout back each time: ours loads the other over it.
        Pair(
            round, "load_38_process",
            [&] {
                return RunToEnd(program + " /load " + Quoted(layout38Altered) +
                                " /type Tabelle /q");
            },
            "reg_import", [&] { return RunToEnd("reg.exe import " + Quoted(table38Reg)); });
        Pair(
            round, "load_38_record_process",
            [&] {
                return RunToEnd(program + " /load " + Quoted(layouts.Next()) + " /type Tabelle /q");
            },
            "no_record",
            [&] {
                return RunToEnd(program + " /load " + Quoted(layouts.Next()) +
                                " /type Tabelle /nobackup /q");
            });
        transfer.Load(layout38, table);  // what the file holds: its load changes nothing
        Pair(
            round, "load_38_unchanged_process",
            [&] { return RunToEnd(program + " /load " + Quoted(layout38) + " /type Tabelle /q"); },
            "compare",
            [&] {
                return RunToEnd(program + " /compare " + Quoted(layout38) + " /type Tabelle /q");
            });
        Pair(
            round, "once_skipped_38_process",
            [&] {
                return RunToEnd(program + " /load " + Quoted(layout38) + " /type Tabelle /once /q");
            },
            "compare",
            [&] {
                return RunToEnd(program + " /compare " + Quoted(layout38) + " /type Tabelle /q");
            });
        Pair(
            round, "load_10000_process",
            [&] {
                return RunToEnd(program + " /load " + Quoted(entries10kAltered) +
                                " /type Comic /q");
            },
            "reg_import", [&] { return RunToEnd("reg.exe import " + Quoted(comic10kReg)); });
        Pair(
            round, "save_38_process",
            [&] { return RunToEnd(program + " /save " + Quoted(saved) + " /type Tabelle /q"); },
            "reg_export",
            [&] {
                return RunToEnd("reg.exe export " + Quoted(TypeKeyForReg(table)) + " " +
                                Quoted(exportedReg) + " /y");
            });

        fullFolder.Round(round, transfer);

        WindowPair(round, false);
        WindowPair(round, true);
    }
    // Last: a registry that has held 50 MB values works slower for a while.
    PeakMemory(folder, process);
    return 0;
}

}  // namespace
}  // namespace tw::bench

int main(int argc, char** argv) {
    try {
        return tw::bench::RunAll(argc >= 2 ? std::atoi(argv[1]) : 9,
                                 argc == 3 && std::string(argv[2]) == "records");
    } catch (const std::exception& e) {  // our Exception among them
        std::fprintf(stderr, "wine_bench: %s\n", e.what());
        return 1;
    }
}
