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
// out at Close(). An operation that does not fit the state records 103 (not open), 104
// (not open for reading) or 105 (not open for writing).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace tw {

class TextFile {
  public:
    // Every file and standard stream is reached through `files`, which outlives this.
    explicit TextFile(platform::FileSystem& files = platform::SystemFiles()) : files_(files) {}
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();  // an open file is closed, its buffer written out, errors dropped

    // Keeps the name and empties the buffer; touches no file. An open file is closed
    // first (as Release() does).
    void Bind(std::string fileName);

    // The existing file, from its first byte. An empty name takes standard input.
    void OpenForReading();
    // Creates the file or empties it at once. An empty name takes standard output (105
    // when there is none).
    void OpenForWriting();
    // Writes into a file the caller holds open (borrowed, from its current position):
    // Close() writes out the buffer and lets it go, and the caller closes it.
    void OpenForWriting(const platform::FileHandle& held);

    // True where no byte is left or the next byte is Ctrl-Z; true on failure. (Inline
    // while bytes are at hand: it is asked once a line.)
    bool EndOfFile() {
        return !(mode_ == Mode::Reading && readPosition_ < readEnd_) && EndOfFileAfterBuffer();
    }
    // The current line without its line end, moving past the line end; on failure, the
    // text read until then. The line is a view into the read buffer where it lies in one
    // fetched block with its line end, so that reading it copies nothing; else it is
    // gathered in `longLine`. The view holds until the next operation on this file or
    // the next change of `longLine`.
    std::string_view ReadLine(std::string& longLine);
    // The same, as a text of its own.
    std::string ReadLine();

    void WriteText(std::string_view text);
    void WriteChar(char c);
    void WriteLineEnd();

    // Writes out the buffer (when writing) and closes. A failed write-out leaves the
    // file open and the error pending.
    void Close();
    // The end of an operation, whatever way it ends: closes whatever is still open,
    // writing out the buffer where it can, and forgets every pending error. After a
    // successful Close() there is nothing left to do. Never throws.
    void Release() noexcept;

    // Raises EInOutError for a pending error code and clears it; else does nothing.
    void IOTest() {
        if (pendingCode_ != 0) {
            RaisePending();
        }
    }

    bool IsOpen() const noexcept;
    const std::string& FileName() const noexcept { return fileName_; }

  private:
    enum class Mode { Closed, Reading, Writing };

    // The write buffer's size: a disk file receives the text in blocks of this many bytes.
    static constexpr std::size_t kWriteBlock = 128;
    // Reads fetch this much per system call, so that a long line costs few calls. The
    // fuzz build makes it tiny, so that short inputs cross many blocks.
#ifdef TW_TEXT_FILE_READ_BLOCK
    static constexpr std::size_t kReadBlock = TW_TEXT_FILE_READ_BLOCK;
#else
    static constexpr std::size_t kReadBlock = 64 * 1024;
#endif
    // A console (standard input typed by hand) is read in pieces of at most this size:
    // Windows 7's console refuses larger reads.
    static constexpr std::size_t kConsoleReadLimit = 16 * 1024;

    bool EndOfFileAfterBuffer();
    [[noreturn]] void RaisePending();
    // Keeps `code` (when not 0) as the pending one, replacing an earlier one.
    void HoldPending(platform::IoCode code) noexcept;
    bool CanRead() noexcept;
    bool CanWrite() noexcept;
    bool FillReadBuffer();
    void ForgetReadBuffer() noexcept;
    void Append(const char* bytes, std::size_t count);
    platform::IoCode WriteOutBuffer() noexcept;
    void CloseQuietly() noexcept;

    platform::FileSystem& files_;
    std::string fileName_;
    Mode mode_ = Mode::Closed;
    platform::FileHandle file_;
    platform::IoCode pendingCode_ = 0;

    std::array<char, kWriteBlock> writeBuffer_{};
    std::size_t writeCount_ = 0;

    std::vector<char> readBuffer_;  // kReadBlock bytes once the first file is read
    std::size_t readPosition_ = 0;  // next byte to hand out
    std::size_t readEnd_ = 0;       // end of the bytes fetched, or the Ctrl-Z among them
    bool endOfText_ = false;        // a Ctrl-Z was fetched: nothing more is read
    // What one read asks for: less from a console.
    std::size_t readRequest_ = kReadBlock;
};

}  // namespace tw
