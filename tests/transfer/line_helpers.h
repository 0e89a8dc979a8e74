// Building expected file contents from fields, independently of the product's code.
#pragma once

#include <string>
#include <vector>

namespace tw::test {

// The line of eight fields: quoted, joined by "," and ended by CR LF.
inline std::string Line(const std::vector<std::string>& fields) {
    std::string line = "\"";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : "\",\"") + fields[i];
    }
    return line + "\"\r\n";
}

// The lines of a file, each with its CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        end = end == std::string::npos ? bytes.size() : end + 2;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Where the tests' fixture files lie, as the program under test must name them.
inline std::string FixturePath(const std::string& leaf) {
    return std::string(TW_FIXTURE_DIR) + "/" + leaf;
}

}  // namespace tw::test
