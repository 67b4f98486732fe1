// tests/steppedsine/SteppedSinesOnAlsa.h — Tarvi's and Dunx's stepped sines on the ALSA face, as
// their windows drive them, through a sound server's ALSA plugin, with a listener on the server
// that hears what they play (support/ToneGaps.h): what the user hears between and at the end of
// the tones, and how many streams the plugin made for the run. Here rather than under the
// impedance tests: this is the lowest folder whose tests link both programs' runs.
#pragma once

#include "audio/MessageLog.h"
#include "audio/SamplesLostText.h"
#include "audio/SoundEngine.h"
#include "audio/WaveLayer.h"
#include "impedance/DunxBuffers.h"
#include "impedance/DunxDocData.h"
#include "impedance/DunxEngine.h"
#include "impedance/DunxMeasurement.h"
#include "impedance/DunxSettings.h"
#include "impedance/StepCaptureLateText.h"
#include "steppedsine/SteppedSineRun.h"
#include "steppedsine/TarviDocData.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSettings.h"
#include "support/RecordingMessages.h"
#include "support/ToneGaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace alsasteps {

constexpr int kRate = 48000;
// The listener counts as silence the frames of a fade's tail and of a tone's first cycle that
// lie below its threshold (1e-4), a fraction of a millisecond at these levels, and it cannot
// count too little: the least silence needs no allowance, the longest gets a millisecond. The
// next tone is placed by frames a pause after the last one's fade ended, whatever the period.
constexpr double kListenerAllowanceMs = 1;
// The loudest of a tone's last 5 ms, over its peak, when it ends in the engines' fade (which
// falls by 1 % a frame: about 0.01) rather than cut, or in a taper of 10 ms (about 0.5).
constexpr float kFadedTail = 0.1f;
// More captures than any run here has steps: a run that measures every step again ends anyway.
constexpr int kMostCaptures = 10;

// A stepped sine as its window drives it, on the wave layer's default device, for a few short
// steps with a pause of 0.2 s at 48 kHz.
class SteppedSineUnderTest {
public:
    virtual ~SteppedSineUnderTest() = default;
    virtual bool Start(wxWindow* target) = 0;
    virtual bool OnStepReady() = 0;
    virtual void Stop() = 0;
    virtual int BlockReadyMessage() const = 0;
    // The silence the run sets between two tones: the pause the user set, as the run counts it.
    virtual double PauseMs() const = 0;
    virtual int StepsInTable() const = 0;
};

class TarviSteppedSine : public SteppedSineUnderTest {
public:
    TarviSteppedSine() {
        tarvi::InitAllTarviSettings();
        EXPECT_EQ(tarvi::AllocGlobalBuffers(), 1);
        tarvi::TarviSettings& s = *tarvi::GetTarviSettings();
        s.SampleRate = kRate;
        s.TarviStartFr = 5000;  // three short steps
        s.TarviStopFr = 7000;
        s.TarviResolution = 3;
        s.TarviIntraPause = 0.2f;
        s.NumChannels = 2;
        s.TarviIOdelay = 0;
        tarvi::GetDeviceSettings()->PcmFormat = 5;
        tarvi::SetMuteGenSwitchOff(1);
        tarvi::SoundSetDriverType(0);
        tarvi::MeasurementRunning = 0;
    }
    ~TarviSteppedSine() override {
        tarvi::SoundCloseInputIfOpen();
        tarvi::SoundCloseOutputIfOpen();
        tarvi::MeasurementRunning = 0;
    }
    bool Start(wxWindow* target) override { return run_.Start(doc_, target); }
    bool OnStepReady() override { return run_.OnStepReady(doc_); }
    void Stop() override { run_.Stop(); }
    int BlockReadyMessage() const override { return tarvi::WM_SOUND_BLOCK_READY; }
    double PauseMs() const override { return static_cast<int>(tarvi::GetTarviSettings()->TarviIntraPause * 1000 + 1); }
    int StepsInTable() const override { return 3; }

private:
    tarvi::SteppedSineRun run_;
    TarviDocData doc_;
};

class DunxSteppedSine : public SteppedSineUnderTest {
public:
    DunxSteppedSine() {
        dunx::InitDunxSettings();
        EXPECT_TRUE(dunx::AllocGlobalBuffers());
        dunx::ImpMeasurementSettings& s = *dunx::GetImpMeasurementSettings();
        s.SampleRate = kRate;
        s.LowCutOffHz = 5000;  // four short steps
        s.HighCutOffHz = 8000;
        s.SwResolution = 3;
        s.IntraDelay = 0.2f;
        dunx::GetImpDeviceSettings()->WDMSampleFormat = 5;
        dunx::SetMuteGenSwitchOff(1);
        ::SoundSetDriverType(0);
    }
    ~DunxSteppedSine() override { measurement_.Stop(); }
    bool Start(wxWindow* target) override { return measurement_.StartSteppedSine(doc_, target); }
    bool OnStepReady() override { return measurement_.OnSteppedSineStep(doc_); }
    void Stop() override { measurement_.Stop(); }
    int BlockReadyMessage() const override { return dunx::WM_SOUND_BLOCK_READY; }
    // The run adds 10 ms to the pause the user set.
    double PauseMs() const override { return static_cast<int>(dunx::GetImpMeasurementSettings()->IntraDelay * 1000) + 10; }
    int StepsInTable() const override { return 4; }

private:
    dunx::DunxMeasurement measurement_;
    DunxDocData doc_;
};

// What one run played, as the listener heard it, and what the run said.
struct HeardRun {
    int captures = 0;              // the block-ready messages handed to the run
    int periodFrames = 0;          // the period the output's device granted
    std::vector<double> silencesMs;
    std::vector<jacktest::HeardTone> tones;
    // The clients of the listener's --count prefixes (the plugin's, one for each open of its
    // device) on the server as the first step's capture completed and as the last one's did,
    // and those that came after the first (and left again, when the run kept its streams).
    std::multiset<std::string> streamsAtFirstStep;
    std::multiset<std::string> streamsAtLastStep;
    std::vector<std::string> opensAfterFirstStep;
    std::vector<std::string> shown;  // what the run said (Dunx asks to exchange like inputs)
};

// The clients on the server after `events` (ToneGaps::ClientsCameAndWent); PipeWire's JACK
// face gives a program's streams one name.
inline std::multiset<std::string> ClientsPresent(const std::vector<std::string>& events) {
    std::multiset<std::string> present;
    for (const std::string& event : events) {
        if (event[0] == '+')
            present.insert(event.substr(1));
        else if (auto it = present.find(event.substr(1)); it != present.end())
            present.erase(it);
    }
    return present;
}

// The wave layer on ALSA's default device, which the test's ALSA configuration points at the
// sound server.
inline void UseAlsaDefault() {
    WdmSetBackend(nullptr);
    WdmSetInputDevice(0);
    WdmSetOutputDevice(0);
}

// Runs `run` to its end, each block-ready message handed to it as its window would, while
// `listener` hears the server; then lets the last tone's silence begin and asks the listener.
inline HeardRun RunAndListen(SteppedSineUnderTest& run, jacktest::ToneGaps& listener, wxWindow* window) {
    HeardRun heard;
    RecordingMessages said;
    std::size_t eventsByFirstStep = 0;
    messagelog::Clear();
    if (!run.Start(window)) {
        ADD_FAILURE() << "the run did not start";
        return heard;
    }
    for (bool goesOn = true; goesOn && heard.captures < kMostCaptures;) {
        if (!messagelog::WaitFor(window, run.BlockReadyMessage(), heard.captures + 1, 20000)) {
            ADD_FAILURE() << "capture " << heard.captures << " never completed";
            break;
        }
        const std::vector<std::string> events = listener.ClientsCameAndWent();
        if (heard.captures++ == 0) {
            int buffer = 0;
            WdmGetGrantedFrames(false, heard.periodFrames, buffer);
            heard.streamsAtFirstStep = ClientsPresent(events);
            eventsByFirstStep = events.size();
        }
        heard.streamsAtLastStep = ClientsPresent(events);
        heard.opensAfterFirstStep.clear();
        for (std::size_t i = eventsByFirstStep; i < events.size(); ++i)
            if (events[i][0] == '+')
                heard.opensAfterFirstStep.push_back(events[i].substr(1));
        goesOn = run.OnStepReady();
    }
    run.Stop();
    // The listener ends a tone once 5 ms of silence follow it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    heard.silencesMs = listener.SilencesMs(kRate);
    heard.tones = listener.Tones();
    heard.shown = said.shown;
    std::printf("%d captures, heard %d tones, period %d frames, silences (ms):", heard.captures,
                static_cast<int>(heard.tones.size()), heard.periodFrames);
    for (double silence : heard.silencesMs)
        std::printf(" %.2f", silence);
    std::printf("; tones (ms, last millisecond and last 5 ms over peak):");
    for (const jacktest::HeardTone& tone : heard.tones)
        std::printf(" %.1f,%.4f,%.4f", 1000.0 * double(tone.frames) / kRate, tone.peak > 0 ? tone.end / tone.peak : 1.0,
                    tone.peak > 0 ? tone.tail / tone.peak : 1.0);
    std::printf("; streams %s, opened after the first step %s\n",
                ::testing::PrintToString(heard.streamsAtFirstStep).c_str(),
                ::testing::PrintToString(heard.opensAfterFirstStep).c_str());
    return heard;
}

// The run measured every step (none ended it for a capture spoiled twice), every capture's tone
// was heard once and whole, each silence between two of them lies within the pause and the pause
// and a millisecond, and every tone ended in its fade. A dropout inside a tone is heard as a
// silence shorter than the pause after a tone that ends loud; a tone whose excitation ran out
// before its fade ends in the excitation's short taper, and its silence is too long.
inline void ExpectPausesAndFadedTones(const HeardRun& heard, const SteppedSineUnderTest& run) {
    for (const std::string& text : heard.shown) {
        EXPECT_NE(text, kSamplesLostText);
        EXPECT_NE(text, kStepCaptureLateText);
    }
    EXPECT_GE(heard.captures, run.StepsInTable()) << "said: " << ::testing::PrintToString(heard.shown);
    ASSERT_GT(heard.periodFrames, 0);
    const std::string story = "silences (ms) " + ::testing::PrintToString(heard.silencesMs) + ", period " +
                              std::to_string(heard.periodFrames) + " frames";
    const double pauseMs = run.PauseMs();
    for (std::size_t i = 0; i < heard.silencesMs.size(); ++i) {
        EXPECT_GE(heard.silencesMs[i], pauseMs) << "after tone " << i << "; " << story;
        EXPECT_LE(heard.silencesMs[i], pauseMs + kListenerAllowanceMs) << "after tone " << i << "; " << story;
    }
    for (std::size_t i = 0; i < heard.tones.size(); ++i) {
        const jacktest::HeardTone& tone = heard.tones[i];
        EXPECT_GT(tone.peak, 0.01f) << "tone " << i;
        // A tone cut while it sounded ends near its peak; a faded one near nothing.
        EXPECT_LT(tone.end, 0.05f * tone.peak) << "tone " << i << " ends loud: " << tone.end << " of " << tone.peak;
        EXPECT_LT(tone.tail, kFadedTail * tone.peak)
            << "tone " << i << " ends in no fade: its last 5 ms reach " << tone.tail << " of " << tone.peak;
    }
    EXPECT_EQ(static_cast<int>(heard.tones.size()), heard.captures) << story;
}

} // namespace alsasteps
