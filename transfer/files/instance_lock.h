// The lock that makes a load, an undo and their undo records one step against every
// other instance of the program that the same user runs (the window and a logon script,
// two scripts), also in another session of that user on a terminal server: held across
// a load's rehearsal, record, writes and finishing mark, across an undo, and across the
// pruning of records, so that no two of them interleave and no two take one record
// name.
//
// Windows: the named mutex "Global\TW-ReportDef-Saver-<the user's SID>", one per user.
// A holder that was killed leaves it abandoned; the next one to wait for it gets it
// (and then finds the killed step's record unfinished). Natively: flock() on a file,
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

class InstanceLock {
  public:
    // How long an instance waits for another one to finish its step.
    static constexpr unsigned kWaitMilliseconds = 5000;

    // This user's lock: the mutex named after the SID of the process's user (Windows), a
    // file in the folder for temporary files named after the user id (natively). Raises
    // ELockError where the user cannot be told.
    static std::string UserLockName();

    // Waits up to `waitMilliseconds` for the lock `name` and holds it until this goes.
    // Raises ELockError where another holds it longer (the message names the seconds
    // waited) or the lock cannot be made.
    InstanceLock(const std::string& name, unsigned waitMilliseconds);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
    std::intptr_t native_;  // the mutex's HANDLE, or the locked file's descriptor
};

// The message for a lock that another instance held for `waitMilliseconds`.
std::string LockBusyMessage(unsigned waitMilliseconds);

}  // namespace tw
