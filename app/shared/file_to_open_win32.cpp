// The file a lone argument names, looked up through the wide functions: the name as the
// caller wrote it, not a look-alike of the ANSI code page.
#include <windows.h>

#include "file_to_open.h"

namespace tw::app {
namespace {

DWORD AttributesOf(const std::u16string& name) {
    const std::wstring wide(name.begin(), name.end());
    return GetFileAttributesW(wide.c_str());
}

}  // namespace

bool IsFolder(const std::u16string& name) {
    const DWORD attributes = AttributesOf(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<TakenName> FileToOpen(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 1) {
        return std::nullopt;
    }
    const std::u16string name(arguments[0].begin(), arguments[0].end());
    if (!IsFullPath(name)) {
        return std::nullopt;
    }
    const DWORD attributes = AttributesOf(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return TakeName(name);
}

}  // namespace tw::app
