// impedance/DunxBuffers.cpp — the buffers live until the process ends: the audio callbacks may
// still hold them while the program closes.
#include "impedance/DunxBuffers.h"

#include "impedance/DunxSettings.h"

#include <algorithm>
#include <new>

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

bool Allocate(float*& buffer, int floats) {
    if (!buffer)
        buffer = new (std::nothrow) float[floats];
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
    std::fill_n(b.generator, kBufferFloats, 0.0f);
    std::fill_n(b.rightCapture, kBufferFloats, 0.0f);
    std::fill_n(b.leftCapture, kBufferFloats, 0.0f);
    std::fill_n(b.calibration, kCalibrationSpectrumFloats, 0.0f);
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
