// The exceptions through which every failure of a save or a load reaches the window.
// Messages are fixed German texts in Windows-1252; the window shows them as they are.
#pragma once

#include <exception>
#include <string>

#include "common_messages.h"

namespace tw {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A failed file operation, raised by the text file's I/O test. Carries the system's
// error code (Windows numbering on every platform: 2 file not found, 3 path not found...).
class EInOutError : public Exception {
  public:
    explicit EInOutError(int errorCode);
    // The same where a finished file could not take its name and stays under another:
    // the message says where it lies.
    EInOutError(int errorCode, const std::string& keptFile);
    int ErrorCode() const noexcept { return errorCode_; }

    static std::string MessageFor(int errorCode);

  private:
    int errorCode_;
};

// Not enough memory for a line or a text: the operation stops where it is.
class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception(std::string(messages::kOutOfMemory)) {}
};

// A value that could not be read or written.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace tw
