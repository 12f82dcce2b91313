// The stack the bridge gives the core, for the programs that call the core directly: unit
// tests and fuzz targets. The main thread's 8 MiB do not hold the recursive walks over the
// deepest inputs the core accepts. POSIX threads, because std::thread cannot choose a stack.
#pragma once

#include <pthread.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "lib.hpp"

namespace tarvo::harness {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The address sanitizer adds red zones to every frame. With locals on the stack it also
// cannot follow an exception that unwinds more than 64 MiB of it (it reports a
// stack-buffer-overflow of its own), as one thrown at the nesting limit does: the tests of
// that skip themselves under it (scripts/fuzz moves the locals off the stack instead).
inline constexpr size_t kFrameGrowth = kAddressSanitizer ? 4 : 1;

// What the programs of this folder run the core on.
inline constexpr size_t kStackBytes = tarvo::kStackBytes * kFrameGrowth;

namespace detail {

struct Job {
    const std::function<void()>* body;
    std::exception_ptr failure;
};

inline void* run_job(void* raw) {
    auto* job = static_cast<Job*>(raw);
    try {
        (*job->body)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

inline void run_thread(pthread_attr_t& attr, const std::function<void()>& body) {
    Job job{&body, nullptr};
    pthread_t thread;
    int failed = pthread_create(&thread, &attr, run_job, &job);
    pthread_attr_destroy(&attr);
    if (failed) throw std::runtime_error("cannot start a thread: " + std::string(std::strerror(failed)));
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace detail

// Runs `body` on a new thread with `stack_bytes` of stack and waits for it; what `body`
// throws is thrown here.
inline void run_on_stack(size_t stack_bytes, const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    detail::run_thread(attr, body);
}

// Runs `body` like run_on_stack, on a stack filled with a pattern beforehand, and returns how
// many bytes of it were written: the deepest point `body` reached, plus the thread's own
// bookkeeping at the top.
inline size_t stack_used_by(size_t stack_bytes, const std::function<void()>& body) {
    constexpr unsigned char kUntouched = 0xA5;
    void* memory = mmap(nullptr, stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map a stack: " + std::string(std::strerror(errno)));
    auto* stack = static_cast<unsigned char*>(memory);
    std::memset(stack, kUntouched, stack_bytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, stack_bytes);
    std::exception_ptr failure;
    try {
        detail::run_thread(attr, body);
    } catch (...) {
        failure = std::current_exception();
    }
    size_t untouched = 0;
    while (untouched < stack_bytes && stack[untouched] == kUntouched) ++untouched;
    munmap(memory, stack_bytes);
    if (failure) std::rethrow_exception(failure);
    return stack_bytes - untouched;
}

}  // namespace tarvo::harness
