// Runs a function when the scope is left, by return or by exception.
#pragma once

#include <utility>

namespace tw {

template <typename Function>
class ScopeExit {
  public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { function_(); }

  private:
    Function function_;
};

}  // namespace tw
