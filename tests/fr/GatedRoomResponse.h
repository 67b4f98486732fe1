// tests/fr/GatedRoomResponse.h — the smoothed response of a short room-like record, gated
// as the response window gates it: the graph that overlays of every kind are drawn over.
#pragma once

#include "core/PirHeader.h"
#include "core/SettingsRecords.h"
#include "ir/ResponseGating.h"
#include "support/RecordingMessages.h"

#include <vector>

struct GatedRoomResponse {
    GatedRoomResponse() {
        record.assign(8192, 0.0f);
        record[0] = 1;
        record[5] = 0.3f;
        header.SampleRate = 48000;
        header.SampleRateKHz = 48;
        header.NumSamples = 8192;
        header.Sensitivity = 1;
        spectrum.assign(4096, 0.0f);
        RecordingMessages quiet;
        GateSingle({record.data(), 8192, 0, -1, 48000, 48}, analysis, kLongGateQuestionView, spectrum.data());
    }
    std::vector<float> record, spectrum;
    PirHeader header{};
    PirAnalysisSettings analysis;
};
