/*
 * Puts a countdown for each thread in front of malloc, so that one chosen operator new throws
 * std::bad_alloc. A FailingAllocation holds no state of its own: its constructor sets the thread's
 * countdown, Allocate lowers it, and the destructor clears it. The array and nothrow forms go
 * through the same countdown.
 */
#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

// This thread's countdown to the failing allocation; 0: none armed.
thread_local std::size_t allocationsLeft = 0;
thread_local bool failed = false;

void* Allocate(std::size_t size) {
    // With 2 armed, the first allocation lowers the count to 1 and goes on to malloc; the second
    // reaches 0 and throws. The count then stays at 0, so later allocations are served again.
    if (allocationsLeft != 0 && --allocationsLeft == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure, while operator new must give a
    // pointer for size 0 too.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace tw::test {

FailingAllocation::FailingAllocation(std::size_t n) noexcept {
    allocationsLeft = n;
    failed = false;
}

FailingAllocation::~FailingAllocation() {
    allocationsLeft = 0;
}

bool FailingAllocation::Failed() const noexcept {
    return failed;
}

}  // namespace tw::test

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
