// dsp/FlushToZero.h — subnormal numbers taken as zero while a block of live filtering runs.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// While it lives, the calling thread's floating-point unit flushes subnormal results to zero
// and reads subnormal operands as zero; the caller's mode comes back at its end. A live meter
// left on a silent input decays every recursive state (filters, decimators, averagers, the DC
// blocker) into subnormal numbers, which many processors compute on a slow path, many times
// the meter's budget; below 1e-308 nothing a meter shows changes.
class ScopedFlushToZero {
public:
    ScopedFlushToZero() {
#if defined(__x86_64__) || defined(__i386__)
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved_));
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_ | kFlushToZero));
#endif
    }
    ~ScopedFlushToZero() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_setcsr(saved_);
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
    }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__)
    static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;  // MXCSR bits
    unsigned saved_ = 0;
#elif defined(__aarch64__)
    static constexpr std::uint64_t kFlushToZero = std::uint64_t(1) << 24;  // FPCR.FZ
    std::uint64_t saved_ = 0;
#endif
};
