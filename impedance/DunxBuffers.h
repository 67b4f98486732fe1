// impedance/DunxBuffers.h — Dunx's process-wide sample buffers, allocated once at start.
#pragma once

namespace dunx {

constexpr int kBufferFloats = 262144;           // 1 MB
constexpr int kCalibrationSpectrumFloats = 131072;  // 65536 complex values

// False when any buffer could not be had; zero-fills the excitation, capture and
// calibration buffers. Later calls keep the buffers they have.
bool AllocGlobalBuffers();
float* GetGeneratorBuffer();
float* GetRightCaptureBuffer();
float* GetLeftCaptureBuffer();
float* GetCalibrationSpectrumBuffer();
float* GetLeftAnalysisBuffer();
float* GetRightAnalysisBuffer();

}  // namespace dunx
