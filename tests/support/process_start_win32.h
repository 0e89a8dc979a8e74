// Starting a test's child process on a busy machine.
//
// Under load Wine now and then loses a new process before it has connected to the
// wineserver: CreateProcess fails with ERROR_INTERNAL_ERROR and nothing of the child
// ran (seen once in a test run while the fuzz tree was building beside it). A second
// start works; a program that really cannot start fails every try, so no fault of
// the program under test hides behind the retry.
#pragma once

#include <windows.h>

#include <cstdio>

namespace tw::test {

// Calls `start` (a CreateProcess call answering BOOL) until it succeeds, fails with
// another error, or has been tried three times. GetLastError() afterwards is the last
// try's.
template <typename Start>
bool StartPastLostStarts(Start start) {
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        if (start()) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
            SetLastError(error);
            return false;
        }
        std::fprintf(stderr,
                     "note: a child process was lost while starting (error %lu); "
                     "starting it again\n",
                     static_cast<unsigned long>(error));
        Sleep(200);
    }
}

}  // namespace tw::test
