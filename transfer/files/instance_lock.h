// The lock that makes a load, an undo and their undo records one step against every
// other instance of the program that the same user runs (the window and a logon script,
// two scripts), also in another session of that user on a terminal server: held across
// a load's rehearsal, record, writes and finishing mark, across an undo, and across the
// pruning of records, so that no two of them interleave and no two take one record
// name.
//
// Windows: the file %LOCALAPPDATA%\TW-ReportDef-Saver.sperre, held open without sharing
// and removed when closed (instance_lock_win32.cpp says why a file and not a named
// object). A holder that was killed has its file closed by the system; the next one gets
// it (and then finds the killed step's record unfinished). Natively: flock() on a file,
// which the system lets go with the process that held it.
#pragma once

#include <cstdint>
#include <string>

#include "exception.h"

namespace tw {

// The lock could not be had: another instance held it for the whole wait, or the system
// refused to make it. The message says which.
class ELockError : public Exception {
  public:
    using Exception::Exception;
};

// Another instance of this user held the lock for the whole wait.
class ELockBusy : public ELockError {
  public:
    using ELockError::ELockError;
};

class InstanceLock {
  public:
    // How long an instance waits for another one to finish its step.
    static constexpr unsigned kWaitMilliseconds = 5000;

    // This user's lock: the file in the user's local application-data folder, its name in
    // UTF-8 (Windows); a file in the folder for temporary files named after the user id
    // (natively). Raises ELockError where there is no such folder.
    static std::string UserLockName();

    // Waits up to `waitMilliseconds` for the lock `name` and holds it until this goes.
    // Raises ELockError where another holds it longer (the message names the seconds
    // waited) or the lock cannot be made.
    InstanceLock(const std::string& name, unsigned waitMilliseconds);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
    std::intptr_t native_;  // the lock file's HANDLE, or its descriptor
};

// The message for a lock that another instance held for `waitMilliseconds`.
std::string LockBusyMessage(unsigned waitMilliseconds);

}  // namespace tw
