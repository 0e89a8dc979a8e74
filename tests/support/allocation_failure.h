// Running out of memory on purpose: the Nth allocation by operator new that this thread
// makes from now on fails with std::bad_alloc, once. For the tests of what an operation
// does when memory runs out at any of its allocations. allocation_failure.cpp replaces
// the global operator new and delete: only the test programs that name it link it.
#pragma once

#include <cstddef>

namespace tw::test {

class FailingAllocation {
  public:
    // Arms the failure of the `n`th allocation from now (counting from 1).
    explicit FailingAllocation(std::size_t n) noexcept;
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();  // disarms

    // Whether the armed allocation came and failed.
    bool Failed() const noexcept;
};

}  // namespace tw::test
