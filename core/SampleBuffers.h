// core/SampleBuffers.h — the process-wide sample buffers, allocated once at start-up, and
// the small float-array helpers the whole program uses.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

inline constexpr int kRecordHalfSamples = 0x80000;  // 524,288: one half of a 4 MB buffer
inline constexpr int kBlockBufferSamples = 0x40000; // 262,144: a 1 MB buffer

// Allocates every buffer, zeroed, and makes the
// compensation tables neutral (0 dB, factor 1). Returns
// false when any allocation fails; buffers already allocated stay allocated.
bool AllocGlobalBuffers();
void FreeGlobalBuffers();
bool GlobalBuffersAllocated();

// Lets a test make the allocation fail; nullptr restores the ordinary allocator. An
// allocator returns zeroed memory that std::free releases, as std::calloc does.
using SampleBufferAllocator = float* (*)(std::size_t count);
void SetSampleBufferAllocator(SampleBufferAllocator allocator);

// A zeroed work buffer of `count` floats (at least one) from the same allocator, so that a
// test can refuse it too; empty when the allocation fails.
struct SampleWorkFree {
    void operator()(float* p) const { std::free(p); }
};
using SampleWork = std::unique_ptr<float[], SampleWorkFree>;
SampleWork AllocateSampleWork(std::size_t count);

float* GetExcitationBuffer();
float* GetGeneratorWorkBuffer();
float* GetLeftCaptureBuffer();
float* GetLeftRecordBuffer();
float* GetRightCaptureBuffer();
float* GetRightRecordBuffer();
float* GetAnalysisWindowBuffer();
float* GetFrCompDbBuffer();
float* GetFrCompPowerBuffer();
float* GetLeftBlockBuffer();
float* GetRightBlockBuffer();
float* GetLeftCaptureBufferUpper();
float* GetRightCaptureBufferUpper();
float* GetExcitationBufferUpper();
float* GetGeneratorWorkBufferUpper();

float MaxOfFloats(const float* values, int count);   // count >= 1
float MinOfFloats(const float* values, int count);   // count >= 1
float MaxAbsOfFloats(const float* values, int count); // 0 for an empty array
int MaxOfInts(const int* values, int count);
int MinOfInts(const int* values, int count);
// Index of the largest magnitude; the first on ties; 0 for silence or an empty array.
int FindPeakIndex(const float* values, int count);
// Where an impulse response starts: the first sample within 1000 before the peak whose
// magnitude exceeds |peak / ratio|, else the peak itself.
int FindPeakOnset(const float* values, int count, float ratio);
// Circular shifts; no change when n <= 0 or n > count.
void RotateArrayRight(float* values, int count, int n);
void RotateArrayLeft(float* values, int count, int n);
