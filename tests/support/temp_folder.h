// A scratch folder for one test, removed with everything in it at the end, and
// byte-exact file helpers. Names are kept ASCII: the product's own code is what
// handles ANSI names, not these helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tw::test {

class TempFolder {
  public:
    TempFolder();
    // A scratch folder inside `parent` instead of the system's folder for temporary files.
    explicit TempFolder(const std::filesystem::path& parent);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path_; }
    // The full name of `leaf` inside the folder, as the product would be given it.
    std::string operator/(std::string_view leaf) const;

  private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, std::string_view bytes);
bool FileExists(const std::string& name);
// Names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace tw::test
