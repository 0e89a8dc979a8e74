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

    // A lock of this test alone: a file in the scratch folder, as the user's lock is one
    // in the user's own folder.
    std::string LockName() const { return appData_ / "instance.lock"; }

    platform::LocalTime now = kMay1st;

  private:
    TempFolder appData_;
};

}  // namespace tw::test
