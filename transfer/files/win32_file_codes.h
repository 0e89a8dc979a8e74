// What the Windows files of this folder share: a FileHandle's native value as a HANDLE,
// and the last error as an I/O code.
#pragma once

#include <windows.h>

#include "file_handle.h"

namespace tw::platform {

inline HANDLE ToHandle(FileHandle::Native native) noexcept {
    return reinterpret_cast<HANDLE>(native);
}
inline FileHandle::Native ToNative(HANDLE handle) noexcept {
    return reinterpret_cast<FileHandle::Native>(handle);
}

// GetLastError() unchanged (2, 3, 4, 5, 32, 112, 123, 206 ...), so that the user sees the
// system's own number in "E/A-Fehler %d".
inline IoCode LastCode() noexcept {
    return static_cast<IoCode>(GetLastError());
}

}  // namespace tw::platform
