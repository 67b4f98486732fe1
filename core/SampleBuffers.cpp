// core/SampleBuffers.cpp — buffer allocation and the float-array helpers.
#include "core/SampleBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Holds the process-wide float buffers and provides peak, extreme and rotation helpers for plain
// arrays. AllocGlobalBuffers makes eight blocks and points the generator work area and the two
// records at the upper parts of the three big ones, so these share memory with their parent block
// and are not freed separately. It has to succeed before an RtaDocData is constructed, because
// that class copies the record pointers once. Nothing here locks, so allocating and freeing must
// not overlap with use of the buffers.
constexpr std::size_t kBigBufferSamples = 2 * kRecordHalfSamples;  // 4 MB of floats

// Zeroed by the system as each page is first touched: zeroing megabytes at start-up would
// fault in every page before the window can show.
float* DefaultAllocator(std::size_t count) {
    return static_cast<float*>(std::calloc(count, sizeof(float)));
}

// A replacement must return zeroed memory that std::free can release, or null on failure: Allocate
// does not clear a new buffer, and FreeGlobalBuffers uses std::free.
SampleBufferAllocator allocator = DefaultAllocator;

float* excitation = nullptr;
float* leftCapture = nullptr;
float* rightCapture = nullptr;
float* leftBlock = nullptr;
float* rightBlock = nullptr;
float* analysisWindow = nullptr;
float* frCompDb = nullptr;
float* frCompPower = nullptr;
float* generatorWork = nullptr;
float* leftRecord = nullptr;
float* rightRecord = nullptr;

// A buffer kept from an earlier call is zeroed again; a new one comes zeroed.
bool Allocate(float*& buffer, std::size_t count) {
    // The size of an existing buffer is not recorded, so each buffer must be requested with the
    // same count every time.
    if (buffer)
        std::memset(buffer, 0, count * sizeof(float));
    else
        buffer = allocator(count);
    return buffer != nullptr;
}

}  // namespace

void SetSampleBufferAllocator(SampleBufferAllocator newAllocator) {
    // Null restores the default. Buffers already allocated stay as they are.
    allocator = newAllocator ? newAllocator : DefaultAllocator;
}

SampleWork AllocateSampleWork(std::size_t count) {
    // At least one element is requested, because calloc may return null for zero, which would look
    // like a failed allocation.
    return SampleWork(allocator(std::max<std::size_t>(count, 1)));
}

bool AllocGlobalBuffers() {
    // The chain stops at the first failure. Blocks made before it stay allocated, to be reused by
    // the next call or released by FreeGlobalBuffers. A repeated call keeps the addresses, so
    // copied pointers remain valid, but the contents are cleared.
    const bool ok = Allocate(excitation, kBigBufferSamples) && Allocate(rightCapture, kBigBufferSamples) &&
                    Allocate(leftCapture, kBigBufferSamples) && Allocate(leftBlock, kBlockBufferSamples) &&
                    Allocate(rightBlock, kBlockBufferSamples) && Allocate(analysisWindow, kBlockBufferSamples) &&
                    Allocate(frCompDb, kBlockBufferSamples) && Allocate(frCompPower, kBlockBufferSamples);
    if (!ok)
        return false;
    generatorWork = excitation + kRecordHalfSamples;
    rightRecord = rightCapture + kRecordHalfSamples;
    leftRecord = leftCapture + kRecordHalfSamples;
    // The compensation tables are made by a run; until then they compensate nothing, so a
    // spectrum shown with compensation switched on before any run reads no stale memory.
    std::fill(frCompDb, frCompDb + kBlockBufferSamples, 0.0f);
    // A power factor of 1 says the same as the 0 dB in the other table, so the two agree.
    std::fill(frCompPower, frCompPower + kBlockBufferSamples, 1.0f);
    return true;
}

bool GlobalBuffersAllocated() {
    // This pointer is set only after all eight blocks exist and is cleared on freeing, so it can
    // stand for the whole set.
    return generatorWork != nullptr;
}

void FreeGlobalBuffers() {
    for (float** buffer : {&excitation, &rightCapture, &leftCapture, &leftBlock, &rightBlock, &analysisWindow,
                           &frCompDb, &frCompPower}) {
        // Freeing null does nothing, so this also cleans up after a partial allocation.
        std::free(*buffer);
        *buffer = nullptr;
    }
    // These point inside blocks just freed, so they are only cleared. Copies held elsewhere, such
    // as a document's LeftRecord, are not reset and must no longer be used.
    generatorWork = leftRecord = rightRecord = nullptr;
}

float* GetExcitationBuffer() { return excitation; }
float* GetGeneratorWorkBuffer() { return generatorWork; }
float* GetLeftCaptureBuffer() { return leftCapture; }
float* GetLeftRecordBuffer() { return leftRecord; }
float* GetRightCaptureBuffer() { return rightCapture; }
float* GetRightRecordBuffer() { return rightRecord; }
float* GetAnalysisWindowBuffer() { return analysisWindow; }
float* GetFrCompDbBuffer() { return frCompDb; }
float* GetFrCompPowerBuffer() { return frCompPower; }
float* GetLeftBlockBuffer() { return leftBlock; }
float* GetRightBlockBuffer() { return rightBlock; }
// The test keeps a missing buffer null; adding the offset to null would give a pointer that passes
// a null check.
float* GetLeftCaptureBufferUpper() { return leftCapture ? leftCapture + kBlockBufferSamples : nullptr; }
float* GetRightCaptureBufferUpper() { return rightCapture ? rightCapture + kBlockBufferSamples : nullptr; }
float* GetExcitationBufferUpper() { return excitation ? excitation + kBlockBufferSamples : nullptr; }
float* GetGeneratorWorkBufferUpper() { return generatorWork ? generatorWork + kBlockBufferSamples : nullptr; }

namespace {
// Folds `pick` over values[0..count-1], starting from the first element.
template <typename T, typename Pick>
T Fold(const T* values, int count, Pick pick) {
    // Reads the first element unconditionally, so count must be at least 1.
    T result = values[0];
    for (int i = 1; i < count; ++i)
        result = pick(result, values[i]);
    return result;
}
}  // namespace

float MaxOfFloats(const float* values, int count) {
    return Fold(values, count, [](float a, float b) { return std::max(a, b); });
}

float MinOfFloats(const float* values, int count) {
    return Fold(values, count, [](float a, float b) { return std::min(a, b); });
}

float MaxAbsOfFloats(const float* values, int count) {
    // Starting from 0 makes an empty array give 0. A NaN is passed over, since std::max keeps its
    // first argument when the comparison is false.
    float result = 0;
    for (int i = 0; i < count; ++i)
        result = std::max(result, std::fabs(values[i]));
    return result;
}

int MaxOfInts(const int* values, int count) {
    return Fold(values, count, [](int a, int b) { return std::max(a, b); });
}

int MinOfInts(const int* values, int count) {
    return Fold(values, count, [](int a, int b) { return std::min(a, b); });
}

int FindPeakIndex(const float* values, int count) {
    int peak = 0;
    float largest = 0;
    for (int i = 0; i < count; ++i) {
        const float magnitude = std::fabs(values[i]);
        // The strict comparison keeps the first of equal peaks: 1, -4, 4 gives index 1. An empty
        // or all-zero array gives 0.
        if (magnitude > largest) {
            largest = magnitude;
            peak = i;
        }
    }
    return peak;
}

int FindPeakOnset(const float* values, int count, float ratio) {
    if (count <= 0)
        return 0;
    const int peak = FindPeakIndex(values, count);
    if (peak == 0)
        return 0;
    // Looks back at most 1000 samples. With a peak of 0.8 at index 5000 and a ratio of 10, the
    // search starts at 4000 and returns the first sample whose magnitude exceeds 0.08, or the peak
    // itself if there is none.
    const int start = std::max(peak - 1000, 0);
    const float threshold = std::fabs(values[peak] / ratio);
    for (int i = start; i < peak; ++i)
        if (std::fabs(values[i]) > threshold)
            return i;
    return peak;
}

// Moves the last n values to the front: 1 2 3 4 5 with n = 2 becomes 4 5 1 2 3. An n above count
// is ignored, not wrapped round, and a failed allocation leaves the array unchanged without
// notice.
void RotateArrayRight(float* values, int count, int n) {
    if (n <= 0 || n > count)
        return;
    std::unique_ptr<float[]> temp(new (std::nothrow) float[count]);
    if (!temp)
        return;
    std::memcpy(temp.get(), values + count - n, n * sizeof(float));
    std::memcpy(temp.get() + n, values, (count - n) * sizeof(float));
    std::memcpy(values, temp.get(), count * sizeof(float));
}

// The inverse of RotateArrayRight for the same n: 1 2 3 4 5 with n = 2 becomes 3 4 5 1 2.
void RotateArrayLeft(float* values, int count, int n) {
    if (n <= 0 || n > count)
        return;
    std::unique_ptr<float[]> temp(new (std::nothrow) float[count]);
    if (!temp)
        return;
    std::memcpy(temp.get(), values + n, (count - n) * sizeof(float));
    std::memcpy(temp.get() + count - n, values, n * sizeof(float));
    // The result is assembled in the temporary first, because writing it in place would overwrite
    // values not yet moved.
    std::memcpy(values, temp.get(), count * sizeof(float));
}
