// The inputs the benchmarks read: report-definition files of chosen shapes, built
// from the sample layout in examples/ and written once into a scratch folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tw::bench {

// The 38 lines of examples/sample-table.twr, each with its CR LF: what a save of a
// real table layout writes.
std::string SampleLayout();

// `lines` repeated until at least `bytes` bytes.
std::string Repeated(std::string_view lines, std::size_t bytes);

// One line of eight fields whose caption is `caption`, with its CR LF.
std::string LineWithCaption(std::string_view caption);

// `count` lines, each with its own position and entry key ("0","Feld0",...), as many
// entries as lines reach the registry.
std::string DistinctEntries(std::size_t count);

// The files of a full folder beside which a save writes: `count` empty files, half of
// them other reports ("Bericht 00001.twr" ...), half temporary files of other programs
// ("~DF00002.tmp" ...), none of them ours. Written into `folder`, which must exist.
void FillFolder(const std::string& folder, std::size_t count);

// The same lines with every attribute changed (bold turned, caption marked, another
// width, font and size), so that loading them over `lines`, and `lines` over them again,
// changes every attribute each time, as loading another layout does.
std::string AlteredLayout(std::string_view lines);

// A folder of its own below the system's temporary folder, removed with its files.
class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    // Writes `bytes` to the file `leaf` in the folder and gives its full name.
    std::string Write(std::string_view leaf, std::string_view bytes) const;
    std::string operator/(std::string_view leaf) const;

  private:
    std::filesystem::path path_;
};

}  // namespace tw::bench
