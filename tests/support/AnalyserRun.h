// tests/support/AnalyserRun.h — Kelvo's spectrum analyser run from its menus through the
// sound server, as the tests that take the server away under it run it.
#pragma once

#include "analyser/RtaView.h"
#include "core/SettingsRecords.h"
#include "ir/RtaDoc.h"
#include "kelvo/MainFrameRules.h"
#include "kelvo/RtaApp.h"
#include "support/FrameCommands.h"
#include "support/GuiWait.h"

// Kelvo's frame switched to the spectrum analyser, with the generator silent and one input
// channel at 48 kHz in blocks of 8192 without averaging. The analyser's document, or null
// when the frame shows no analyser.
inline CRtaDoc* OpenAnalyser(CRtaApp* app) {
    FrameCommand(kModeSpectrumAnalyzer);
    if (!wxDynamicCast(app->DocManager()->GetCurrentView(), CRtaView))
        return nullptr;
    auto* doc = wxDynamicCast(app->DocManager()->GetCurrentView()->GetDocument(), CRtaDoc);
    GetGeneratorSettings()->SpectrumGenType = 0;
    AnalyzerSettings& rta = *GetRtaSettings();
    rta.SampleRate = 48000;
    rta.FftLength = 8192;
    rta.AveragingType = 0;
    rta.InputChannel = 0;
    return doc;
}

// The analyser's Run; true when a block came within five seconds.
inline bool RunAnalyserUntilBlock(CRtaDoc& doc) {
    doc.Params.BlockPeakL = -1;
    FrameCommand(32772);  // Recorder > Run
    return WaitUntil([&] { return doc.Params.BlockPeakL >= 0; }, 5000);
}

// The analyser's Stop, and the frame back on the impulse response.
inline void StopAnalyserAndLeave() {
    FrameCommand(32774);  // Recorder > Stop
    FrameCommand(kModeImpulseResponse);
}
