// One environment variable of the test process set (or removed) for as long as this
// lives, and put back as it was when it goes. The programs a test starts inherit it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace tw::app::test {

class ScopedEnvironmentVariable {
  public:
    // `value` none: the variable is removed.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), previous_(Get(name_)) {
        SetEnvironmentVariableA(name_.c_str(), value ? value->c_str() : nullptr);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
    ~ScopedEnvironmentVariable() {
        SetEnvironmentVariableA(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
    }

  private:
    static std::optional<std::string> Get(const std::string& name) {
        const DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
        if (size == 0) {
            return std::nullopt;
        }
        std::string value(size, '\0');
        value.resize(GetEnvironmentVariableA(name.c_str(), value.data(), size));
        return value;
    }

    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace tw::app::test
