/*
 * Gives a test a scratch folder with a random name that lasts as long as its TempFolder object,
 * plus helpers that read, write and list files in binary mode. A folder that cannot be made
 * throws, while a failed read or write is recorded as a GoogleTest failure and the test runs on.
 */
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace tw::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path()) {}

TempFolder::TempFolder(const fs::path& parent) {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = parent / ("tw-test-" + std::to_string(entropy()));
        // False means the folder already exists, so another number is tried; other errors, such as
        // a missing parent, throw at once.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be created");
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor, which would end
    // the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view leaf) const {
    return (path_ / fs::path(std::string(leaf))).string();
}

std::string ReadFileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << name;
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        ADD_FAILURE() << "cannot write " << name;
    }
}

bool FileExists(const std::string& name) {
    std::error_code ignored;
    return fs::exists(fs::path(name), ignored);
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator's order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tw::test
