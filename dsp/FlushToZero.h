// dsp/FlushToZero.h — subnormal numbers taken as zero while a block of live filtering runs.
#pragma once

#include <cstdint>

// While it lives, the calling thread's floating-point unit flushes subnormal results to zero
// and reads subnormal operands as zero; the caller's mode comes back at its end. A live meter
// left on a silent input decays every recursive state (filters, decimators, averagers, the DC
// blocker) into subnormal numbers, which many processors compute on a slow path, many times
// the meter's budget; below 1e-308 nothing a meter shows changes. On a processor without
// such a mode (Supported() false) it does nothing.
//
// The mode switches clobber memory: the compiler may then move no load or store of the
// block across them, so the block's arithmetic runs in the mode meant for it.
class ScopedFlushToZero {
public:
    ScopedFlushToZero() {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("stmxcsr %0" : "=m"(saved_) : : "memory");
        const unsigned flushing = saved_ | kFlushToZero | kDenormalsAreZero;
        __asm__ volatile("ldmxcsr %0" : : "m"(flushing) : "memory");
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved_) : : "memory");
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_ | kFlushToZero) : "memory");
#endif
    }
    ~ScopedFlushToZero() {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("ldmxcsr %0" : : "m"(saved_) : "memory");
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_) : "memory");
#endif
    }
    static constexpr bool Supported() {
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
        return true;
#else
        return false;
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
