// What the POSIX files of this folder share: errno as an I/O code in Windows numbering,
// and opens that a signal does not interrupt.
//   ENOENT                      2, or 3 where a folder on the path is missing
//   ENOTDIR                     3
//   EMFILE ENFILE               4
//   EACCES EPERM EISDIR EROFS   5 (and a folder opened for reading, which open() allows)
//   EBADF                       6
//   ENOMEM                      8    (not enough memory)
//   EXDEV                       17   (not the same device)
//   ETXTBSY EBUSY               32   (in use: the nearest to a sharing violation)
//   EINVAL                      87   (invalid parameter)
//   ENOSPC EDQUOT EFBIG         112  (no room left to write)
//   ENAMETOOLONG                206  (name too long)
//   EIO                         1117 (device I/O error)
//   ELOOP                       1921 (name cannot be resolved)
//   any other                   31   (general failure)
#pragma once

#include <string>

#include "file_handle.h"

namespace tw::platform {

IoCode CodeFor(int error) noexcept;
// The folder part of a name, its last '/' included; empty for a bare name.
std::string FolderOf(const std::string& name);
// The code for a failed open of `name` that set errno to `error`: ENOENT tells a missing
// file (2) from a missing folder (3), as Windows does.
IoCode OpenFailureCode(const std::string& name, int error);
// open() with O_CLOEXEC and O_NOCTTY added, tried again where a signal interrupted it.
int OpenRetrying(const std::string& name, int flags) noexcept;

}  // namespace tw::platform
