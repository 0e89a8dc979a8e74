#include <windows.h>

#include "file_conditions.h"

namespace tw::test {
namespace {

HANDLE ToHandle(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}
std::intptr_t ToNative(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

WriteProtectedFile::WriteProtectedFile(std::string name) : name_(std::move(name)) {
    if (!SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_READONLY)) {
        whyNot_ = "SetFileAttributesA refuses the read-only attribute on " + name_;
        return;
    }
    const HANDLE writer = CreateFileA(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer != INVALID_HANDLE_VALUE) {
        CloseHandle(writer);
        whyNot_ = "the system lets this user write a read-only file (Wine does so for root)";
    }
}

WriteProtectedFile::~WriteProtectedFile() {
    SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool MarkHidden(const std::string& name) {
    return SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
}

void ReplacedStandardStreams::Save() {
    savedInput_ = ToNative(GetStdHandle(STD_INPUT_HANDLE));
    savedOutput_ = ToNative(GetStdHandle(STD_OUTPUT_HANDLE));
}

ReplacedStandardStreams::ReplacedStandardStreams() {
    Save();
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

ReplacedStandardStreams::ReplacedStandardStreams(const std::string& inputName,
                                                 const std::string& outputName) {
    Save();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    input_ = ToNative(CreateFileA(inputName.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    output_ = ToNative(CreateFileA(outputName.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    SetStdHandle(STD_INPUT_HANDLE, ToHandle(input_));
    SetStdHandle(STD_OUTPUT_HANDLE, ToHandle(output_));
}

ReplacedStandardStreams::~ReplacedStandardStreams() {
    SetStdHandle(STD_INPUT_HANDLE, ToHandle(savedInput_));
    SetStdHandle(STD_OUTPUT_HANDLE, ToHandle(savedOutput_));
    for (const std::intptr_t handle : {input_, output_}) {
        if (handle != -1) {  // -1 is INVALID_HANDLE_VALUE: nothing was opened
            CloseHandle(ToHandle(handle));
        }
    }
}

}  // namespace tw::test
