// The text-file variable through which a save writes and a load reads the
// report-definition file.
//
// No operation raises by itself: a failure is kept as a pending I/O error code (a
// later failure replaces an earlier one) and only IOTest() turns it into EInOutError.
// The save and load call IOTest() after each open, end-of-file test, line and close.
//
// Lines: CR LF and a lone CR end a line; a lone LF and NUL are text; Ctrl-Z (26) ends
// the file; the last line needs no line end and a line end at the very end adds no line.
// Writes collect in a 128-byte buffer that goes out whenever it is full; the rest goes
// out at Close().
#pragma once

#include <string>
#include <string_view>

#include "platform_file.h"

namespace tw {

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();  // an open file is closed, its buffer written out, errors dropped

    // Keeps the name and empties the buffer; touches no file. An open file is closed
    // first (as CloseAfterFailure does).
    void Bind(std::string fileName);

    // The existing file, from its first byte. An empty name takes standard input.
    void OpenForReading();
    // Creates the file or empties it at once. An empty name takes standard output (105
    // when there is none).
    void OpenForWriting();

    // True where no byte is left or the next byte is Ctrl-Z; true on failure.
    bool EndOfFile();
    // The current line without its line end; on failure, the text read until then.
    std::string ReadLine();

    void WriteText(std::string_view text);
    void WriteChar(char c);
    void WriteLineEnd();

    // Writes out the buffer (when writing) and closes. A failed write-out leaves the
    // file open and the error pending.
    void Close();
    // For the release after a failed operation: closes whatever is open, writing out
    // the buffer where it can, and forgets every pending error. Never throws.
    void CloseAfterFailure() noexcept;

    // Raises EInOutError for a pending error code and clears it; else does nothing.
    void IOTest();

    bool IsOpen() const noexcept;
    const std::string& FileName() const noexcept { return fileName_; }

private:
    // Implementation's state: name, mode, platform handle, 128-byte write buffer,
    // read buffer, pending code.
    std::string fileName_;
    // ... (filled in by the implementation)
};

}  // namespace tw
