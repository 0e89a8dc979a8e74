// Reading a drop through shell32, loaded at the first one.
#include "dropped_files.h"

#include "system_library_win32.h"

namespace tw::app {

// Each function is looked up on its own and may be null, so the destructor and Names each test the
// one they call.
DroppedFiles::DroppedFiles(HDROP drop) noexcept
    : drop_(drop),
      query_(platform::LibraryFunction<QueryFunction>(platform::SystemLibrary("shell32.dll"),
                                                      "DragQueryFileW")),
      finish_(platform::LibraryFunction<FinishFunction>(platform::SystemLibrary("shell32.dll"),
                                                        "DragFinish")) {}

DroppedFiles::~DroppedFiles() {
    if (finish_ != nullptr) {
        finish_(drop_);
    }
}

std::vector<std::u16string> DroppedFiles::Names() const {
    std::vector<std::u16string> names;
    if (query_ == nullptr) {
        return names;
    }
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = query_(drop_, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = query_(drop_, i, nullptr, 0);  // without its NUL
        std::wstring name(length + 1, L'\0');
        // For a name of 5 characters the buffer holds 6, the call returns 5, and resizing to that
        // drops the NUL.
        name.resize(query_(drop_, i, name.data(), length + 1));
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

}  // namespace tw::app
