// Conditions under which the system refuses a file or lacks a standard stream, for the
// tests of the failure codes. Each undoes itself when it goes out of scope.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tw::test {

// Makes a file refuse writing by a means that binds root as well: natively the immutable
// attribute (chattr +i); on Windows the read-only attribute, and under Wine, which lets
// root write a read-only file, chattr +i on the Linux side as well. Where the system
// still lets us write, Active() is false and WhyNot() says why.
class WriteProtectedFile {
  public:
    explicit WriteProtectedFile(std::string name);
    WriteProtectedFile(const WriteProtectedFile&) = delete;
    WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;
    ~WriteProtectedFile();

    bool Active() const { return whyNot_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }

  private:
    std::string name_;
    std::string whyNot_;
    std::string unixName_;  // under Wine, once chattr +i was tried
};

// Gives a file the hidden attribute; false where the platform has none.
bool MarkHidden(const std::string& name);

// The process's standard input and output, replaced for as long as this lives: by
// nothing at all (as for a program started without them), or by two files. Test results
// should be checked after it is gone, since a failure message might go to the stand-in.
class ReplacedStandardStreams {
  public:
    ReplacedStandardStreams();
    ReplacedStandardStreams(const std::string& inputName, const std::string& outputName);
    ReplacedStandardStreams(const ReplacedStandardStreams&) = delete;
    ReplacedStandardStreams& operator=(const ReplacedStandardStreams&) = delete;
    ~ReplacedStandardStreams();

  private:
    void Save();

    // Descriptors natively, HANDLEs on Windows.
    std::intptr_t savedInput_ = -1;
    std::intptr_t savedOutput_ = -1;
    std::intptr_t input_ = -1;
    std::intptr_t output_ = -1;
};

}  // namespace tw::test
