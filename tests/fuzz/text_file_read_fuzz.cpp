// Reading any file through TextFile, line by line both ways (a text of its own, and a
// view into the reader's buffer or the caller's long-line text), gives exactly the
// lines of a plain reference reading of the line rules: CR LF or a lone CR ends a line,
// Ctrl-Z ends the file, the last line needs no line end and a line end at the very end
// adds no line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_file.h"

namespace {

std::vector<std::string> ReferenceLines(std::string bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t cr = bytes.find('\r', at);
        if (cr == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, cr - at));
        at = cr + 1;
        if (at < bytes.size() && bytes[at] == '\n') {
            ++at;
        }
    }
    return lines;
}

struct ScratchFile {
    ScratchFile() {
        char pattern[] = "/tmp/tw-text-file-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        name = pattern;
    }
    ~ScratchFile() { unlink(name.c_str()); }
    std::string name;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (FILE* out = std::fopen(scratch.name.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    } else {
        std::abort();
    }

    tw::TextFile file;
    file.Bind(scratch.name);
    file.OpenForReading();
    file.IOTest();
    // Each line in turn as a text of its own and as a view, as the load reads them.
    std::vector<std::string> lines;
    std::string longLine;
    while (!file.EndOfFile()) {
        file.IOTest();
        if (lines.size() % 2 == 0) {
            lines.push_back(file.ReadLine());
        } else {
            lines.emplace_back(file.ReadLine(longLine));
        }
        file.IOTest();
    }
    file.Close();
    file.IOTest();
    if (lines != ReferenceLines(bytes)) {
        std::abort();
    }
    return 0;
}
