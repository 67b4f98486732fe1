// A step's burst made only as far as the step plays: where it plays it is the whole loop's
// signal (the same tones, the same level, the same loop), past that a fade and silence.
#include "impedance/StepExcitation.h"
#include "steppedsine/StepBurst.h"
#include "steppedsine/TarviEngine.h"
#include "steppedsine/TarviSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tarvi;

TEST(StepBurst, WhereTheStepPlaysItIsTheWholeLoopsSignalAndSilentPastThat) {
    ASSERT_EQ(AllocGlobalBuffers(), 1);
    const int fs = 48000, captured = 4800;
    struct Case {
        const char* name;
        DistortionTones tones;
    };
    for (const Case& c : {
             Case{"sine", {1000.3f, 1000.3f, 1, false}},
             // Two tones are scaled to the peak of their whole loop: a part made alone would
             // take its own peak, and its level would be off.
             Case{"two tones, exact loop", {60, 7000, 4, true}},
             Case{"two tones on the loop's bins", {250.5f, 8000.5f, 4, true}},
         }) {
        SCOPED_TRACE(c.name);
        const float peak = 0.5f;
        std::vector<float> whole(kSweepBufferSamples);
        DistortionTones expected = c.tones;
        int wholeLoop = kSweepBufferSamples;
        if (c.tones.twoTone)
            GenerateTwoTone(&expected.f1, &expected.f2, peak, c.tones.ratio, &wholeLoop, whole.data(), fs,
                            kSweepBufferSamples);
        else
            expected.f1 = expected.f2 = GenerateBinSine(c.tones.f1, peak, whole.data(), fs, kSweepBufferSamples);

        float* burst = GetExcitationBuffer();
        std::fill(burst, burst + kSweepBufferSamples, 7.0f);
        int loop = 0;
        const DistortionTones made = MakeStepBurst(c.tones, peak, fs, captured, 0, &loop);
        EXPECT_EQ(made.f1, expected.f1);
        EXPECT_EQ(made.f2, expected.f2);
        ASSERT_EQ(loop, wholeLoop);

        // At least the lead-in, the capture and the message's allowance play.
        const int plays = captured + fs * dunx::kMessageAllowanceMs / 1000;
        for (int i = 0; i < plays; ++i)
            ASSERT_NEAR(burst[i], whole[i], 2e-5f) << i;  // the dither differs, a quarter step either way
        ASSERT_LT(plays, loop / 2);
        for (int i = loop / 2; i < loop; ++i)
            ASSERT_EQ(burst[i], 0.0f) << i;
    }
}
