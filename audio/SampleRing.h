// audio/SampleRing.h — ring of float samples carrying continuous recording from an input
// callback (the one writer) to the GUI thread (the one reader).
#pragma once

#include <atomic>

class CSampleRing {
public:
    CSampleRing() { Clear(); }
    CSampleRing(const CSampleRing&) = delete;
    CSampleRing& operator=(const CSampleRing&) = delete;
    ~CSampleRing() { Free(); }

    // Every field 0 and no storage; does not free (owners call Free).
    void Clear();
    // capacity = blockSize x blockCount; indices and levels 0. Uses `storage` (not owned)
    // or, when it is null, allocates the capacity (owned).
    void Init(int blockSize, int blockCount, float* storage);
    void Reinit(int blockSize, int blockCount, float* storage);
    void Free();

    // No room or contents check: the ring-recording writer checks the free room first.
    void PushSample(float x);
    float PopSample();
    // Copy min(count, free room) / min(count, stored) samples in at most two pieces.
    int Write(const float* src, int count);
    int Read(float* dst, int count);

    int Stored() const;   // samples waiting to be read
    int FreeRoom() const; // capacity - 1 - stored: one slot always stays empty

    // The writer that stores a whole block straight into the storage at the write index.
    float* WriterStorage() { return storage_; }
    void AdvanceWriteIndex(int count);

    int ReadIndex() const { return readIndex_.load(std::memory_order_acquire); }
    int WriteIndex() const { return writeIndex_.load(std::memory_order_acquire); }
    int Capacity() const { return capacity_; }
    int BlockSize() const { return blockSize_; }
    int BlockCount() const { return blockCount_; }
    bool OwnsMemory() const { return ownsMemory_ != 0; }
    const float* Storage() const { return storage_; }

    // Maintained by the ring-recording callbacks, read by the GUI after a message.
    std::atomic<float> maxLevel{0};
    std::atomic<float> minLevel{0};

private:
    // Each index is written by one side only; release on the writer's side and acquire on
    // the other's make the samples visible before the index that covers them.
    std::atomic<int> readIndex_{0};
    std::atomic<int> writeIndex_{0};
    int ownsMemory_ = 0;
    int capacity_ = 0;
    int blockSize_ = 0;
    int blockCount_ = 0;
    float* storage_ = nullptr;
};
