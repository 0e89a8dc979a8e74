// A reader of the save's target, as another program (the host, a script, a backup tool)
// reads it while saves run: it opens the target sharing everything (reading, writing,
// deleting), reads it whole and closes it, in a tight loop, until a stop file appears.
// Every read must find the whole of one of the two files the saves alternate between.
//
// Usage: target_reader TARGET FIRST SECOND STOP RESULT
//   FIRST, SECOND  the two files a complete target can be
//   RESULT         gets "opens missing refused mixed", counts of: successful reads,
//                  opens that found no file, opens refused otherwise, reads of a file
//                  that was neither FIRST nor SECOND
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool ReadWhole(const char* name, DWORD share, std::string& bytes, DWORD& error) {
    const HANDLE file = CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    bytes.clear();
    char block[65536];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
        bytes.append(block, got);
    }
    CloseHandle(file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: target_reader TARGET FIRST SECOND STOP RESULT\n");
        return 2;
    }
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    std::string first;
    std::string second;
    DWORD error = 0;
    if (!ReadWhole(argv[2], kShareAll, first, error) ||
        !ReadWhole(argv[3], kShareAll, second, error)) {
        std::fprintf(stderr, "target_reader: cannot read the reference files\n");
        return 2;
    }
    unsigned long opens = 0, missing = 0, refused = 0, mixed = 0;
    std::string bytes;
    while (GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES) {
        if (ReadWhole(argv[1], kShareAll, bytes, error)) {
            ++opens;
            mixed += bytes != first && bytes != second ? 1 : 0;
        } else if (error == ERROR_FILE_NOT_FOUND) {
            ++missing;
        } else {
            ++refused;
        }
    }
    FILE* result = std::fopen(argv[5], "w");
    if (result == nullptr) {
        return 2;
    }
    std::fprintf(result, "%lu %lu %lu %lu\n", opens, missing, refused, mixed);
    std::fclose(result);
    return 0;
}
