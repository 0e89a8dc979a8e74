#include "text_file.h"

#include <algorithm>
#include <cstring>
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
    ForgetReadBuffer();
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
    readRequest_ = files_.IsConsole(file_) ? std::min(kReadBlock, kConsoleReadLimit) : kReadBlock;
    ForgetReadBuffer();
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

void TextFile::OpenForWriting(const platform::FileHandle& held) {
    CloseQuietly();
    file_ = platform::FileHandle::Borrowing(held.Get());
    writeCount_ = 0;
    mode_ = Mode::Writing;
}

// The end-of-file test where the read buffer holds no byte or the file is not open for
// reading.
bool TextFile::EndOfFileAfterBuffer() {
    if (!CanRead()) {
        return true;
    }
    // A Ctrl-Z never lies between readPosition_ and readEnd_: the fetch cut it off.
    return readPosition_ == readEnd_ && !FillReadBuffer();
}

std::string_view TextFile::ReadLine(std::string& longLine) {
    longLine.clear();
    if (!CanRead()) {
        return {};
    }
    bool gathering = false;  // the line goes on beyond a block: its bytes are in longLine
    for (;;) {
        if (readPosition_ == readEnd_ && !FillReadBuffer()) {
            return longLine;  // the end of the file, a Ctrl-Z or a failure ends the line
        }
        const char* const begin = readBuffer_.data() + readPosition_;
        const std::size_t available = readEnd_ - readPosition_;
        const auto* const carriageReturn =
            static_cast<const char*>(std::memchr(begin, kCarriageReturn, available));
        if (carriageReturn == nullptr) {
            longLine.append(begin, available);
            readPosition_ = readEnd_;
            gathering = true;
            continue;  // the line goes on in the next block
        }
        const std::string_view inBlock(begin, static_cast<std::size_t>(carriageReturn - begin));
        readPosition_ += inBlock.size() + 1;  // past the CR
        std::string_view line = inBlock;
        if (gathering || readPosition_ == readEnd_) {
            // Whether an LF follows the CR may only show in the next block, which takes
            // the place of this one: the line is kept in longLine first.
            longLine.append(inBlock);
            line = longLine;
            if (readPosition_ == readEnd_ && !FillReadBuffer()) {
                return line;
            }
        }
        if (readBuffer_[readPosition_] == kLineFeed) {
            ++readPosition_;  // an LF right behind the CR belongs to the same line end
        }
        return line;
    }
}

std::string TextFile::ReadLine() {
    std::string longLine;
    const std::string_view line = ReadLine(longLine);
    if (line.data() == longLine.data() && line.size() == longLine.size()) {
        return longLine;
    }
    return std::string(line);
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
    ForgetReadBuffer();
}

void TextFile::Release() noexcept {
    CloseQuietly();
    pendingCode_ = 0;
}

void TextFile::RaisePending() {
    const platform::IoCode code = std::exchange(pendingCode_, 0);
    throw EInOutError(code);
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

// Fetches the next block. False at the end of the file, behind a Ctrl-Z, or on a
// failure (then pending).
bool TextFile::FillReadBuffer() {
    readPosition_ = readEnd_ = 0;
    if (endOfText_) {
        return false;  // nothing behind a Ctrl-Z is ever read
    }
    std::size_t got = 0;
    const auto code = files_.Read(file_, readBuffer_.data(), readRequest_, got);
    HoldPending(code);
    readEnd_ = code == 0 ? got : 0;
    // The file ends in front of its first Ctrl-Z: the block is cut there, once, so that
    // a line's search has only the CR to look for.
    if (const void* ctrlZ = std::memchr(readBuffer_.data(), kEndOfText, readEnd_)) {
        readEnd_ = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - readBuffer_.data());
        endOfText_ = true;
    }
    return readEnd_ > 0;
}

void TextFile::ForgetReadBuffer() noexcept {
    readPosition_ = readEnd_ = 0;
    endOfText_ = false;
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
    ForgetReadBuffer();
}

}  // namespace tw
