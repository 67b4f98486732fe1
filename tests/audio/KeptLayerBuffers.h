// tests/audio/KeptLayerBuffers.h — the wave layer's buffer frames and count as a test found them,
// given back when it ends: they are the process's, and the tests after it in one program run
// with the layer's own.
#pragma once

#include "audio/WaveLayer.h"

class KeptLayerBuffers {
public:
    KeptLayerBuffers() : frames_(WdmGetBufferFrames()), count_(WdmGetBufferCount()) {}
    ~KeptLayerBuffers() {
        WdmSetBufferFrames(frames_);
        WdmSetBufferCount(count_);
    }
    KeptLayerBuffers(const KeptLayerBuffers&) = delete;
    KeptLayerBuffers& operator=(const KeptLayerBuffers&) = delete;

private:
    int frames_;
    int count_;
};
