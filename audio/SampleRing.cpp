// audio/SampleRing.cpp — ring of float samples between one writer and one reader.
#include "audio/SampleRing.h"

#include <algorithm>
#include <cstring>

void CSampleRing::Clear()
{
    // Plain assignments: storage_ is dropped without delete[], so a ring that owns its memory
    // needs Free first.
    readIndex_.store(0);
    writeIndex_.store(0);
    maxLevel.store(0);
    minLevel.store(0);
    ownsMemory_ = 0;
    capacity_ = 0;
    blockSize_ = 0;
    blockCount_ = 0;
    storage_ = nullptr;
}

void CSampleRing::Init(int blockSize, int blockCount, float* storage)
{
    blockSize_ = blockSize;
    blockCount_ = blockCount;
    capacity_ = blockSize * blockCount;
    readIndex_.store(0);
    writeIndex_.store(0);
    maxLevel.store(0);
    minLevel.store(0);
    if (storage) {
        storage_ = storage;
        ownsMemory_ = 0;
    } else {
        // The array has at least one slot even when the capacity is 0, and the trailing
        // parentheses zero the samples.
        storage_ = new float[capacity_ > 0 ? capacity_ : 1]();
        ownsMemory_ = 1;
    }
}

void CSampleRing::Reinit(int blockSize, int blockCount, float* storage)
{
    // Free comes first because Init overwrites storage_ and ownsMemory_, after which an owned
    // array could no longer be freed.
    Free();
    Init(blockSize, blockCount, storage);
}

void CSampleRing::Free()
{
    // Storage passed in by the caller is left alone, pointer included. A second call finds
    // ownsMemory_ 0 and does nothing.
    if (ownsMemory_ && storage_)
        delete[] storage_;
    if (ownsMemory_) {
        storage_ = nullptr;
        ownsMemory_ = 0;
    }
}

void CSampleRing::PushSample(float x)
{
    int w = writeIndex_.load(std::memory_order_relaxed);
    storage_[w] = x;
    if (++w >= capacity_)
        w = 0;
    writeIndex_.store(w, std::memory_order_release);
}

float CSampleRing::PopSample()
{
    int r = readIndex_.load(std::memory_order_relaxed);
    float x = storage_[r];
    if (++r >= capacity_)
        r = 0;
    readIndex_.store(r, std::memory_order_release);
    return x;
}

int CSampleRing::Stored() const
{
    if (capacity_ <= 0)
        return 0;
    int w = writeIndex_.load(std::memory_order_acquire);
    int r = readIndex_.load(std::memory_order_acquire);
    // Adding the capacity keeps the difference from going negative after a wrap: capacity 8, w 2,
    // r 6 gives (2 - 6 + 8) % 8 = 4.
    return (w - r + capacity_) % capacity_;
}

int CSampleRing::FreeRoom() const
{
    return capacity_ > 0 ? capacity_ - 1 - Stored() : 0;
}

void CSampleRing::AdvanceWriteIndex(int count)
{
    int w = writeIndex_.load(std::memory_order_relaxed);
    writeIndex_.store((w + count) % capacity_, std::memory_order_release);
}

int CSampleRing::Write(const float* src, int count)
{
    int n = std::min(count, FreeRoom());
    int copied = 0;
    int w = writeIndex_.load(std::memory_order_relaxed);
    while (n > 0) {
        // The piece stops at the end of the storage: capacity 8, w 6, n 5 copies 2 samples, then 3
        // from slot 0, and w ends at 3.
        int piece = std::min(n, capacity_ - w);
        std::memcpy(storage_ + w, src + copied, sizeof(float) * piece);
        w = (w + piece) % capacity_;
        copied += piece;
        n -= piece;
    }
    // Stored once after the last piece, so the reader sees the whole write or none of it.
    writeIndex_.store(w, std::memory_order_release);
    return copied;
}

int CSampleRing::Read(float* dst, int count)
{
    int n = std::min(count, Stored());
    int copied = 0;
    int r = readIndex_.load(std::memory_order_relaxed);
    while (n > 0) {
        int piece = std::min(n, capacity_ - r);
        std::memcpy(dst + copied, storage_ + r, sizeof(float) * piece);
        r = (r + piece) % capacity_;
        copied += piece;
        n -= piece;
    }
    // Published only after the copy: from here on the writer may overwrite these slots.
    readIndex_.store(r, std::memory_order_release);
    return copied;
}
