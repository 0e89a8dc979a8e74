// The program itself, started as a user starts it: it opens its window in the show
// state it was asked for, and every way of closing ends it at once with exit code 0,
// also right after an error box; a start puts back a load that was killed. Also what the program
// file carries: the version record, the icon and the glyphs.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "child_program.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "line_helpers.h"
#include "load_plan.h"
#include "owned_process.h"
#include "process_start_win32.h"
#include "resource_ids.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"
#include "undo_records.h"

namespace tw::app::test {
namespace {

using namespace std::chrono_literals;

// The program under test, as Wine shows its path.
const std::string kProgram = TW_PROGRAM_PATH;

// Polls `found` until it gives something other than its default or `atMost` passes.
template <typename Find>
auto WaitFor(Find found, std::chrono::milliseconds atMost = kPatience) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    auto result = found();
    while (result == decltype(result){} && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(2ms);
        result = found();
    }
    return result;
}

struct WindowSearch {
    DWORD process;
    std::string className;
    std::string caption;  // empty: any
    HWND found = nullptr;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && ClassName(window) == search->className &&
        (search->caption.empty() || WindowText(window) == search->caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The program started in a process of its own; ended by force if a test leaves it
// running.
class RunningProgram {
  public:
    explicit RunningProgram(WORD showCommand) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = showCommand;
        std::string commandLine = "\"" + kProgram + "\"";
        PROCESS_INFORMATION started{};
        if (!tw::test::StartPastLostStarts([&] {
                started = PROCESS_INFORMATION{};  // whatever a failed try left there
                return CreateProcessA(kProgram.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                      0, nullptr, nullptr, &startup, &started);
            })) {
            ADD_FAILURE() << "cannot start " << kProgram << ": " << GetLastError();
            return;
        }
        *process_.Receive() = started;
        WaitForInputIdle(process_.Info().hProcess, 10000);
    }
    // A program still running at the end is ended by force (OwnedProcess).

    // The top-level window of `className` (and `caption`, when given) once it exists.
    HWND Window(const std::string& className, const std::string& caption = "") const {
        return WaitFor([&] {
            WindowSearch search{process_.Info().dwProcessId, className, caption};
            EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
            return search.found;
        });
    }
    HWND Form() const { return Window("TForm1"); }

    // The exit code once the process has ended within `atMost`; STILL_ACTIVE if not.
    DWORD ExitCode(std::chrono::milliseconds atMost = 5s) const {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(process_.Info().hProcess, static_cast<DWORD>(atMost.count())) ==
            WAIT_OBJECT_0) {
            GetExitCodeProcess(process_.Info().hProcess, &code);
        }
        return code;
    }

  private:
    OwnedProcess process_;
};

// Brings the window to the front and waits until it has kept the keyboard for a moment.
// On the bare X screen Wine also follows the X server's focus events, and one left
// behind by a box that was answered a moment ago can hand the foreground to the desktop
// shortly after the window had it; keys pressed then reach no window of the program.
void Activate(HWND window) {
    using Clock = std::chrono::steady_clock;
    SetForegroundWindow(window);
    Clock::time_point since = Clock::now();
    EXPECT_TRUE(WaitUntil([&] {
        if (GetForegroundWindow() != window) {
            SetForegroundWindow(window);
            since = Clock::now();
            return false;
        }
        return Clock::now() - since >= 200ms;
    })) << "the window did not come to the front";
}

// A left click at a point of the screen, through the system's input queue, once the
// system has the cursor there.
void ClickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    EXPECT_TRUE(WaitUntil([point] {
        POINT cursor{};
        return GetCursorPos(&cursor) && cursor.x == point.x && cursor.y == point.y;
    })) << "the cursor did not move to "
        << point.x << "," << point.y;
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// A point on the window's close box, found by asking the window what lies along its
// title bar.
POINT CloseBoxPoint(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    for (int y = frame.top; y < frame.top + 40; y += 2) {
        for (int x = frame.right - 1; x > frame.right - 80; x -= 2) {
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                return POINT{x, y + 2};
            }
        }
    }
    return POINT{};
}

// The ways a user closes the window.
enum class Closing { CloseButton, CloseBox, AltF4, SystemMenu };

void Close(HWND form, Closing way) {
    Activate(form);
    switch (way) {
        case Closing::CloseButton:
            PostMessageA(GetDlgItem(form, kBitBtn3), BM_CLICK, 0, 0);
            break;
        case Closing::CloseBox: {
            const POINT box = CloseBoxPoint(form);
            ASSERT_NE(box.x, 0) << "no close box found";
            ClickAt(box);
            break;
        }
        case Closing::AltF4:
            PressKeys({VK_MENU, VK_F4});
            break;
        case Closing::SystemMenu:
            // What the system menu's close command sends.
            PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
    }
}

// Each way with the name a failure shows.
const std::pair<Closing, const char*> kClosings[] = {{Closing::CloseButton, "close button"},
                                                     {Closing::CloseBox, "close box"},
                                                     {Closing::AltF4, "Alt+F4"},
                                                     {Closing::SystemMenu, "system menu"}};

TEST(ProgramTest, OpensNormalAtItsPlaceWithEdit1FocusedAndClosesWithExitCodeZero) {
    RunningProgram program(SW_SHOWNORMAL);
    HWND form = program.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(WindowText(form), "TW Report-Format-Saver");
    RECT frame{};
    GetWindowRect(form, &frame);
    EXPECT_EQ(frame.left, 300);
    EXPECT_EQ(frame.top, 191);
    EXPECT_EQ(frame.right - frame.left, 436);
    EXPECT_EQ(frame.bottom - frame.top, 282);
    EXPECT_FALSE(IsZoomed(form));

    // Focus of another process's thread: read through its input state.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &gui);
    EXPECT_EQ(gui.hwndFocus, GetDlgItem(form, kEdit1));

    // The task-bar entry: the application's window, which owns the form.
    HWND application = GetWindow(form, GW_OWNER);
    EXPECT_EQ(WindowText(application), "TW-ReportDef-Saver");

    Close(form, Closing::CloseButton);
    EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(ProgramTest, OpensMaximisedWhenAskedAndItsControlsStayInPlace) {
    RunningProgram program(SW_SHOWMAXIMIZED);
    HWND form = program.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitFor([form] { return IsZoomed(form) != FALSE; }));
    EXPECT_EQ(RectIn(GetDlgItem(form, kBitBtn3), form).left, 296);
    Close(form, Closing::AltF4);
    EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(ProgramTest, StartsMinimisedWithoutActivationWhenAsked) {
    HWND before = GetForegroundWindow();
    RunningProgram program(SW_SHOWMINNOACTIVE);
    HWND application = program.Window("TApplication");
    ASSERT_NE(application, nullptr);
    EXPECT_TRUE(WaitFor([application] { return IsIconic(application) != FALSE; }));
    EXPECT_FALSE(IsWindowVisible(program.Form()));
    EXPECT_EQ(GetForegroundWindow(), before);

    // Restored from the task bar, the window comes up.
    PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    HWND form = program.Form();
    EXPECT_TRUE(WaitFor([form] { return IsWindowVisible(form) != FALSE; }));
    Close(form, Closing::SystemMenu);
    EXPECT_EQ(program.ExitCode(), 0u);
}

// Every way of closing, each right after an error box was dismissed: the program ends
// at once, without a question, with exit code 0.
TEST(ProgramTest, EveryWayOfClosingEndsTheProgramAlsoRightAfterAnErrorBox) {
    tw::test::TempFolder folder;
    for (const auto& [way, name] : kClosings) {
        SCOPED_TRACE(name);
        RunningProgram program(SW_SHOWNORMAL);
        HWND form = program.Form();
        ASSERT_NE(form, nullptr);

        const std::string missing = folder / "fehlt.twr";
        SendMessageA(GetDlgItem(form, kEdit1), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(missing.c_str()));
        PostMessageA(GetDlgItem(form, kBitBtn1), BM_CLICK, 0, 0);
        HWND box = program.Window("#32770", "TW-ReportDef-Saver");
        ASSERT_NE(box, nullptr) << "no error box";
        ASSERT_TRUE(Answers(box)) << "the error box waits for no input";
        PressDialogButton(box, IDOK);
        ASSERT_TRUE(WaitFor([box] { return IsWindow(box) == FALSE; }));

        Close(form, way);
        EXPECT_EQ(program.ExitCode(), 0u);
    }
}

// A load killed half-way leaves its record open and half of its changes made. The next
// start puts it back before anything else, the window telling so once in a box, the
// command line on standard error, and then goes on.
TEST(ProgramTest, AStartPutsBackALoadThatWasKilledHalfWay) {
    tw::test::TempFolder appData;
    const ScopedEnvironmentVariable environment("LOCALAPPDATA", appData.Path().string());
    const std::string file = appData / "vorlage.twr";
    tw::test::WriteFileBytes(file,
                             tw::test::Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}) +
                                 tw::test::Line({"1", "Titel", "0", "0", "T", "5", "Arial", "8"}));
    const std::string told = "Abgebrochenes Laden von \"" + file +
                             "\" zur\xFC"
                             "ckgenommen: Report-Typ Tabelle ist wie vorher.";
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "the window" : "the command line");
        tw::test::TestRegistry registry;
        tw::test::StoreTableLayout(registry);
        const tw::test::RegistryDump before = registry.DumpAll();
        {
            const InstanceLock lock(InstanceLock::UserLockName(), 0);
            // Written by a process of this computer that is gone (this one's id, another
            // start), as a killed program leaves it.
            RecordPlace place = UserRecordPlace();
            place.origin = [] {
                platform::ProcessOrigin gone = platform::ThisProcessOrigin();
                gone.started += 1;
                return gone;
            };
            UndoRecords records(platform::SystemFiles(), place);
            const LoadPlan plan =
                PlanLoad(registry.Store(), platform::SystemFiles(), file, ReportType::Table);
            records.Create(lock, ReportType::Table, RecordAction::Load, file, plan.changes);
            const std::vector<Change> half(plan.changes.begin(),
                                           plan.changes.begin() + plan.changes.size() / 2);
            ASSERT_EQ(ApplyChanges(registry.Store(), half).failure, std::nullopt);
        }
        ASSERT_NE(registry.DumpAll(), before);

        if (window) {
            RunningProgram program(SW_SHOWNORMAL);
            HWND box = program.Window("#32770", "TW-ReportDef-Saver");
            ASSERT_NE(box, nullptr) << "no box";
            ASSERT_TRUE(Answers(box));
            const MessageBoxSeen seen = ReadMessageBox(box);
            EXPECT_EQ(seen.text, told);
            EXPECT_FALSE(seen.errorIcon);
            EXPECT_EQ(tw::test::Differences(before, registry.DumpAll()),
                      std::vector<std::string>{});
            PressDialogButton(box, IDOK);
            Close(program.Form(), Closing::CloseButton);
            EXPECT_EQ(program.ExitCode(), 0u);
        } else {
            const CommandLineRun run = RunCommandLine({"/compare " + Quoted(file) + " /q"});
            EXPECT_EQ(run.exitCode, 3u);
            EXPECT_EQ(run.error, told + "\r\n");
            EXPECT_EQ(tw::test::Differences(before, registry.DumpAll()),
                      std::vector<std::string>{});
        }
        EXPECT_EQ(tw::test::FolderEntries(appData.Path() / "TW-ReportDef-Saver" / "Sicherungen"),
                  std::vector<std::string>{});
    }
}

// The program file's own records, read as data.
class ProgramFileTest : public ::testing::Test {
  protected:
    ProgramFileTest()
        : module_(LoadLibraryExA(kProgram.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramFileTest() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // The bytes of a resource; empty when it is missing.
    std::string Resource(LPCSTR type, int id) const {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) {
            return {};
        }
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return std::string(data, SizeofResource(module_, found));
    }

    HMODULE module_;
};

// A text of the German string table; nullopt when the record lacks it.
std::optional<std::string> VersionText(const std::vector<char>& record, const std::string& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string query = "\\StringFileInfo\\040704E4\\" + name;
    if (!VerQueryValueA(record.data(), query.c_str(), &value, &length)) {
        return std::nullopt;
    }
    return length == 0 ? std::string() : std::string(static_cast<const char*>(value));
}

TEST_F(ProgramFileTest, VersionRecordIsGermanWithFileVersion0_10_0_1AndOtherwiseEmpty) {
    const DWORD size = GetFileVersionInfoSizeA(kProgram.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(kProgram.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0000000Au);  // 0.10
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);  // 0.1

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0407);  // German
    EXPECT_EQ(translation[1], 1252);

    EXPECT_EQ(VersionText(record, "ProductVersion"), "1.0.0.0");
    for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                             "LegalCopyright", "OriginalFilename", "ProductName", "Comments"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VersionText(record, name), "");
    }
}

#pragma pack(push, 2)
struct IconDirectoryEntry {  // one image of an icon group resource
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFileTest, IconIsOne32By32ImageIn16Colours) {
    const std::string group = Resource(RT_GROUP_ICON, IDI_PROGRAM);
    ASSERT_GE(group.size(), 6u + sizeof(IconDirectoryEntry));
    const auto count = *reinterpret_cast<const WORD*>(group.data() + 4);
    EXPECT_EQ(count, 1);
    const auto* entry = reinterpret_cast<const IconDirectoryEntry*>(group.data() + 6);
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    EXPECT_EQ(entry->colourCount, 16);
    EXPECT_EQ(entry->bitCount, 4);
}

// Each glyph: the normal and the disabled image side by side, 16 colours, olive in the
// bottom-left corner (the transparent colour the buttons leave out).
TEST_F(ProgramFileTest, GlyphsHoldTwoImagesEachIn16ColoursOnOlive) {
    struct Glyph {
        int id;
        int width, height;
    };
    for (const Glyph& glyph : {Glyph{IDB_LOAD_GLYPH, 32, 16}, Glyph{IDB_SAVE_GLYPH, 32, 16},
                               Glyph{IDB_CLOSE_GLYPH, 36, 18}}) {
        SCOPED_TRACE(glyph.id);
        const std::string bitmap = Resource(RT_BITMAP, glyph.id);
        ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bitmap.data());
        EXPECT_EQ(header->biWidth, glyph.width);
        EXPECT_EQ(header->biHeight, glyph.height);  // positive: bottom-up rows
        EXPECT_EQ(header->biBitCount, 4);
        const auto* palette = reinterpret_cast<const RGBQUAD*>(bitmap.data() + header->biSize);
        const auto firstPixel = static_cast<unsigned char>(
            bitmap[header->biSize + 16 * sizeof(RGBQUAD)]);  // bottom row, left
        const RGBQUAD& colour = palette[firstPixel >> 4];
        EXPECT_EQ(RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue), RGB(128, 128, 0));
    }
}

}  // namespace
}  // namespace tw::app::test
