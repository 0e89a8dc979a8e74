// A scratch place for undo records: an application-data folder and a clock of the test's
// own, and an instance lock that no other test program shares, so that no test touches a
// user's records and parallel test programs never wait for each other.
#pragma once

#include <string>

#include "backup_folder.h"
#include "folders.h"
#include "instance_lock.h"
#include "temp_folder.h"
#include "undo_records.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw::test {

inline const platform::LocalTime kMay1st{2024, 5, 1, 9, 5, 7};

class RecordScratch {
  public:
    RecordPlace Place() {
        return RecordPlace{[this] { return appData_.Path().string(); }, [this] { return now; }};
    }
    std::string Folder() const {
        return platform::JoinPath(
            platform::JoinPath(appData_.Path().string(), "TW-ReportDef-Saver"), "Sicherungen");
    }
    std::string InFolder(const std::string& leaf) const {
        return platform::JoinPath(Folder(), leaf);
    }
    const TempFolder& AppData() const { return appData_; }

    // A lock of this test program alone: a mutex of this process's name under Windows, a
    // file in the scratch folder natively.
    std::string LockName() const {
#ifdef _WIN32
        return "Local\\TW-ReportDef-Saver-Test-" + std::to_string(GetCurrentProcessId());
#else
        return appData_ / "instance.lock";
#endif
    }

    platform::LocalTime now = kMay1st;

  private:
    TempFolder appData_;
};

}  // namespace tw::test
