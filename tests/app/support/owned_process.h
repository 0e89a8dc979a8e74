// A process that a test started, owned: ended by force when the test leaves it
// running, and its handles closed, whichever way the test ends.
#pragma once

#include <windows.h>

namespace tw::app::test {

class OwnedProcess {
  public:
    OwnedProcess() = default;
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;
    ~OwnedProcess() { Release(); }

    // For CreateProcess to fill in; a process held before is let go first.
    PROCESS_INFORMATION* Receive() noexcept {
        Release();
        return &info_;
    }
    const PROCESS_INFORMATION& Info() const noexcept { return info_; }
    bool Started() const noexcept { return info_.hProcess != nullptr; }

    // Ends the process with exit code 99 if it still runs, and waits until it has.
    void EndByForce() const noexcept {
        if (Started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, 5000);
        }
    }

  private:
    void Release() noexcept {
        if (!Started()) {
            return;
        }
        EndByForce();
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
        info_ = PROCESS_INFORMATION{};
    }

    PROCESS_INFORMATION info_{};
};

}  // namespace tw::app::test
