#include "text_file.h"

#include <algorithm>
#include <utility>

#include "exception.h"

namespace tw {
namespace {

// Codes of the text file's own, for operations that do not fit its state:
constexpr platform::IoCode kNotOpen = 103;           // any operation on a closed file
constexpr platform::IoCode kNotOpenForInput = 104;   // reading a file open for writing
constexpr platform::IoCode kNotOpenForOutput = 105;  // writing a file open for reading, or
                                                     // an empty name without standard output
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = '\x1A';  // Ctrl-Z: the file ends in front of it

}  // namespace

TextFile::~TextFile() {
    Release();
}

void TextFile::Bind(std::string fileName) {
    if (IsOpen()) {
        Release();
    }
    fileName_ = std::move(fileName);  // any length: the system judges the name at the open
    writeCount_ = 0;
    readPosition_ = readEnd_ = 0;
}

void TextFile::OpenForReading() {
    CloseQuietly();
    if (fileName_.empty()) {
        file_ = files_.StandardInput();  // untested: a missing one fails at the first read
    } else if (const auto code = files_.OpenForReading(fileName_, file_); code != 0) {
        HoldPending(code);
        return;
    }
    readBuffer_.resize(kReadBlock);
    readPosition_ = readEnd_ = 0;
    mode_ = Mode::Reading;
}

void TextFile::OpenForWriting() {
    CloseQuietly();
    if (fileName_.empty()) {
        if (!files_.HasStandardOutput()) {
            HoldPending(kNotOpenForOutput);
            return;
        }
        file_ = files_.StandardOutput();
    } else if (const auto code = files_.OpenForWriting(fileName_, file_); code != 0) {
        HoldPending(code);
        return;
    }
    writeCount_ = 0;
    mode_ = Mode::Writing;
}

bool TextFile::EndOfFile() {
    if (!CanRead()) {
        return true;
    }
    if (readPosition_ == readEnd_ && !FillReadBuffer()) {
        return true;
    }
    return readBuffer_[readPosition_] == kEndOfText;
}

std::string TextFile::ReadLine() {
    std::string line;
    if (!CanRead()) {
        return line;
    }
    for (;;) {
        if (readPosition_ == readEnd_ && !FillReadBuffer()) {
            return line;  // the end of the file ends the last line
        }
        const char* const begin = readBuffer_.data() + readPosition_;
        const char* const end = readBuffer_.data() + readEnd_;
        const char* const stop = std::find_if(
            begin, end, [](char c) { return c == kCarriageReturn || c == kEndOfText; });
        line.append(begin, stop);
        readPosition_ += static_cast<std::size_t>(stop - begin);
        if (stop == end) {
            continue;  // the line goes on in the next block
        }
        if (*stop == kEndOfText) {
            return line;  // stays in place: the file ends here for every later call too
        }
        ++readPosition_;  // the CR; an LF right behind it belongs to the same line end,
                          // even where it arrives only with the next block
        if (readPosition_ == readEnd_ && !FillReadBuffer()) {
            return line;
        }
        if (readBuffer_[readPosition_] == kLineFeed) {
            ++readPosition_;
        }
        return line;
    }
}

void TextFile::WriteText(std::string_view text) {
    if (CanWrite()) {
        Append(text.data(), text.size());
    }
}

void TextFile::WriteChar(char c) {
    if (CanWrite()) {
        Append(&c, 1);
    }
}

void TextFile::WriteLineEnd() {
    if (CanWrite()) {
        Append("\r\n", 2);
    }
}

void TextFile::Close() {
    if (!IsOpen()) {
        HoldPending(kNotOpen);
        return;
    }
    if (mode_ == Mode::Writing && writeCount_ > 0 && WriteOutBuffer() != 0) {
        return;  // stays open; the caller's I/O test reports the failure
    }
    HoldPending(files_.Close(file_));
    mode_ = Mode::Closed;
    readPosition_ = readEnd_ = 0;
}

void TextFile::Release() noexcept {
    CloseQuietly();
    pendingCode_ = 0;
}

void TextFile::IOTest() {
    if (pendingCode_ != 0) {
        const platform::IoCode code = std::exchange(pendingCode_, 0);
        throw EInOutError(code);
    }
}

bool TextFile::IsOpen() const noexcept {
    return mode_ != Mode::Closed;
}

void TextFile::HoldPending(platform::IoCode code) noexcept {
    if (code != 0) {
        pendingCode_ = code;
    }
}

bool TextFile::CanRead() noexcept {
    if (mode_ == Mode::Reading) {
        return true;
    }
    HoldPending(mode_ == Mode::Closed ? kNotOpen : kNotOpenForInput);
    return false;
}

bool TextFile::CanWrite() noexcept {
    if (mode_ == Mode::Writing) {
        return true;
    }
    HoldPending(mode_ == Mode::Closed ? kNotOpen : kNotOpenForOutput);
    return false;
}

// Fetches the next block. False at the end of the file or on a failure (then pending).
bool TextFile::FillReadBuffer() {
    readPosition_ = readEnd_ = 0;
    std::size_t got = 0;
    const auto code = files_.Read(file_, readBuffer_.data(), readBuffer_.size(), got);
    HoldPending(code);
    readEnd_ = code == 0 ? got : 0;
    return readEnd_ > 0;
}

void TextFile::Append(const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t taken = std::min(count, kWriteBlock - writeCount_);
        std::copy_n(bytes, taken, writeBuffer_.data() + writeCount_);
        writeCount_ += taken;
        bytes += taken;
        count -= taken;
        if (writeCount_ == kWriteBlock) {
            WriteOutBuffer();
        }
    }
}

// The buffer is empty afterwards even where the write failed: that text is lost, and
// the failure is pending.
platform::IoCode TextFile::WriteOutBuffer() noexcept {
    const auto code = files_.Write(file_, writeBuffer_.data(), writeCount_);
    writeCount_ = 0;
    HoldPending(code);
    return code;
}

// Writes out what it can and closes, ignoring failures; the pending code stays.
void TextFile::CloseQuietly() noexcept {
    if (mode_ == Mode::Writing && writeCount_ > 0) {
        const auto pending = pendingCode_;
        WriteOutBuffer();
        pendingCode_ = pending;
    }
    files_.Close(file_);
    mode_ = Mode::Closed;
    writeCount_ = 0;
    readPosition_ = readEnd_ = 0;
}

}  // namespace tw
