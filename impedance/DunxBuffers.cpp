// impedance/DunxBuffers.cpp — the buffers live until the process ends: the audio callbacks may
// still hold them while the program closes.
#include "impedance/DunxBuffers.h"

#include "impedance/DunxSettings.h"

#include <algorithm>
#include <cstdlib>

namespace dunx {

namespace {

struct Buffers {
    float* generator = nullptr;
    float* rightCapture = nullptr;
    float* leftCapture = nullptr;
    float* calibration = nullptr;
    float* leftAnalysis = nullptr;
    float* rightAnalysis = nullptr;
};

Buffers& All() {
    static Buffers buffers;
    return buffers;
}

// A new buffer comes zeroed by the system page by page as it is first touched (zeroing
// megabytes at start-up would fault in every page before the window shows); one kept from
// an earlier call is zeroed again.
bool Allocate(float*& buffer, int floats) {
    if (buffer)
        std::fill_n(buffer, floats, 0.0f);
    else
        buffer = static_cast<float*>(std::calloc(static_cast<std::size_t>(floats), sizeof(float)));
    return buffer != nullptr;
}

}  // namespace

bool AllocGlobalBuffers() {
    Buffers& b = All();
    const bool complete = Allocate(b.generator, kBufferFloats) && Allocate(b.rightCapture, kBufferFloats) &&
                          Allocate(b.leftCapture, kBufferFloats) && Allocate(b.calibration, kCalibrationSpectrumFloats) &&
                          Allocate(b.leftAnalysis, kBufferFloats) && Allocate(b.rightAnalysis, kBufferFloats);
    if (!complete)
        return false;
    GetChannelCalibration()->spectrum = b.calibration;
    GetImpGeneratorSettings()->buffer = b.generator;
    GetImpGeneratorDefaults()->buffer = b.generator;
    return true;
}

float* GetGeneratorBuffer() { return All().generator; }
float* GetRightCaptureBuffer() { return All().rightCapture; }
float* GetLeftCaptureBuffer() { return All().leftCapture; }
float* GetCalibrationSpectrumBuffer() { return All().calibration; }
float* GetLeftAnalysisBuffer() { return All().leftAnalysis; }
float* GetRightAnalysisBuffer() { return All().rightAnalysis; }

}  // namespace dunx
