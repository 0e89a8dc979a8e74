// The parts of the file layer that are the same on every platform: copying a finished
// temporary file into its target, and the names of temporary files.
#include <array>
#include <cstdio>

#include "platform_file.h"

namespace tw::platform {

IoCode CopyInPlace(const std::string& from, const std::string& to) {
    FileHandle source;
    if (const IoCode code = OpenFileForReading(from, source); code != 0) {
        return code;
    }
    FileHandle target;
    if (const IoCode code = OpenFileForWriting(to, target); code != 0) {
        return code;
    }
    std::array<char, 64 * 1024> block{};
    for (;;) {
        std::size_t got = 0;
        if (const IoCode code = Read(source, block.data(), block.size(), got); code != 0) {
            return code;
        }
        if (got == 0) {
            return target.Close();
        }
        if (const IoCode code = Write(target, block.data(), got); code != 0) {
            return code;
        }
    }
}

std::string TempFileName(const std::string& folder, const std::string& leaf, std::uint32_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x.tmp", static_cast<unsigned>(number & 0xFFFFFF));
    return folder + leaf + suffix;
}

}  // namespace tw::platform
