/*
 * Builds report-definition text in memory and puts files on disk for the benchmarks. A layout line
 * is eight fields, each in double quotes, parted by commas and ended by CR LF; nothing is escaped,
 * and umlauts are single bytes. ScratchFolder removes its folder when it is destroyed, so a file
 * name it hands out is good only while that object lives.
 */
#include "bench_inputs.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tw::bench {

namespace fs = std::filesystem;

std::string SampleLayout() {
    std::ifstream in(TW_SAMPLE_LAYOUT, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that did not open leaves `in` failed; an empty one is noticed only by the missing
    // bytes.
    if (!in || bytes.str().empty()) {
        throw std::runtime_error("cannot read the sample layout " TW_SAMPLE_LAYOUT);
    }
    return bytes.str();
}

// Appends whole copies, so the result can overshoot: three-byte lines repeated up to 10 bytes give
// 12. `lines` must not be empty, or the text would never grow.
std::string Repeated(std::string_view lines, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + lines.size());
    while (text.size() < bytes) {
        text += lines;
    }
    return text;
}

std::string LineWithCaption(std::string_view caption) {
    return "\"0\",\"Titel\",\"1\",\"1\",\"" + std::string(caption) +
           "\",\"30\",\"Arial\",\"8\"\r\n";
}

std::string DistinctEntries(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The literal is split after \xDF because a hex escape takes in every hex digit that
        // follows, and the e is one.
        text += "\"" + n + "\",\"Feld" + n +
                "\",\"1\",\"0\",\"Gr\xF6\xDF"
                "e " +
                n + "\",\"12\",\"Arial\",\"8\"\r\n";
    }
    return text;
}

void FillFolder(const std::string& folder, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, i % 2 == 0 ? "Bericht %05zu.twr" : "~DF%05zu.tmp", i);
        const std::ofstream created(fs::path(folder) / leaf, std::ios::binary);
        if (!created) {
            throw std::runtime_error("cannot write " + folder + " " + leaf);
        }
    }
}

std::string AlteredLayout(std::string_view lines) {
    std::string altered;
    std::size_t begin = 0;
    while (begin < lines.size()) {
        std::size_t end = lines.find("\r\n", begin);
        end = end == std::string_view::npos ? lines.size() : end;
        // The eight fields of the line, without its outer quotes.
        std::string_view line = lines.substr(begin, end - begin);
        std::vector<std::string> fields;
        if (line.size() >= 2) {
            line = line.substr(1, line.size() - 2);
        }
        for (std::size_t at = 0;;) {
            const std::size_t separator = line.find("\",\"", at);
            // At the last field `separator` is npos, and substr cuts the huge count down to what
            // is left of the line.
            fields.emplace_back(line.substr(at, separator - at));
            if (separator == std::string_view::npos) {
                break;
            }
            at = separator + 3;
        }
        fields.resize(8);
        // Anything but 1, an empty field included, becomes 1.
        fields[3] = fields[3] == "1" ? "0" : "1";
        fields[4] += " *";
        fields[5] = "7";
        fields[6] = "Courier New";
        fields[7] = "11";
        altered += "\"";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            altered += (i == 0 ? "" : "\",\"") + fields[i];
        }
        altered += "\"\r\n";
        // Steps over the CR LF; after a last line without one, `begin` lands beyond the size,
        // which ends the loop as well.
        begin = end + 2;
    }
    return altered;
}

ScratchFolder::ScratchFolder() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("tw-bench-" + std::to_string(entropy()));
        // False means that the name is taken, so another is drawn. The folder is thus a new one,
        // and the destructor removes nothing that was there before.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be created");
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(std::string_view leaf, std::string_view bytes) const {
    const std::string name = *this / leaf;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
    return name;
}

std::string ScratchFolder::operator/(std::string_view leaf) const {
    return (path_ / fs::path(std::string(leaf))).string();
}

}  // namespace tw::bench
