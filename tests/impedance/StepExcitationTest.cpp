// The part of a stepped run's looped excitation that a step plays, and the fade and silence
// that follow it in the loop.
#include "impedance/StepExcitation.h"

#include "impedance/ImpGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace dunx;

TEST(StepExcitation, PlayedSamplesCoverLeadInCaptureDelayLatencyTheMessageAndTheFade) {
    struct Case {
        const char* name;
        int capture, delay, rate;
        StepOutputFigures figures;
        int expected;
    };
    const int loop = 262144;
    for (const Case& c : {
             // server, period 256: lead-in of 20 blocks; 3 periods of latency
             Case{"server 48 kHz", 3000, 0, 48000, {256, 20, 16}, 21 * 256 + 3000 + 768 + 12000 + 256 + 700},
             Case{"with the response delay", 3000, 480, 48000, {256, 20, 16}, 21 * 256 + 3480 + 768 + 12000 + 256 + 700},
             // wave layer: blocks of 4096, one skipped, three in the ring
             Case{"wave layer 96 kHz", 20000, 0, 96000, {4096, 1, 128}, 2 * 4096 + 20000 + 12288 + 24000 + 4096 + 700},
             Case{"a long step takes the whole loop", 250000, 0, 48000, {256, 20, 16}, loop},
         })
        EXPECT_EQ(StepPlayedSamples(c.capture, c.delay, c.rate, c.figures, loop), c.expected) << c.name;
}

TEST(StepExcitation, TheLoopFadesOutAfterWhatIsPlayedAsTheEngineFadesAToneAndIsSilentToItsEnd) {
    const int loop = 8192, played = 3000;
    const int taper = ExcitationTaperSamples();
    ASSERT_EQ(taper, 694);  // 0.99 divided by 1.01 per frame down to 60 dB
    std::vector<float> x(loop, 0.7f);
    EndExcitationAfter(x.data(), played, loop);
    for (int i = 0; i < played; ++i)
        ASSERT_EQ(x[i], 0.7f) << i;
    // The engine's fade from just below full level, never rising; a listener hears its last
    // 5 ms (240 frames at 48 kHz) 40 dB down, as after the engine's own fade.
    EXPECT_NEAR(x[played], 0.7f * 0.99f / 1.01f, 1e-6f);
    for (int i = played + 1; i < played + taper; ++i)
        ASSERT_LE(x[i], x[i - 1]) << i;
    for (int i = played + taper - 240; i < played + taper; ++i)
        ASSERT_LT(x[i], 0.011f * 0.7f) << i;
    for (int i = played + taper - 1; i < loop; ++i)
        ASSERT_EQ(x[i], 0.0f) << i;

    // A step that plays the whole loop, or a taper that would run past its end.
    for (int p : {loop, loop - 100}) {
        std::vector<float> y(loop, 0.5f);
        EndExcitationAfter(y.data(), p, loop);
        EXPECT_EQ(y[p - 1], 0.5f) << p;
        if (p < loop) {
            EXPECT_EQ(y[loop - 1], 0.0f) << p;
        }
    }
}

// A step makes only the start of its burst: the same sine on the same bin of the whole burst,
// and nothing written past the count.
TEST(StepExcitation, ABurstMadeInPartIsTheWholeBurstsStart) {
    const int n = 262144, count = 30000;
    std::vector<float> whole(n), part(n, 7.0f);
    const float f = GenerateBinSine(1234.5f, 0.5f, whole.data(), 48000.0f, n);
    EXPECT_EQ(GenerateBinSine(1234.5f, 0.5f, part.data(), 48000.0f, n, count), f);
    for (int i = 0; i < count; ++i)
        ASSERT_NEAR(part[i], whole[i], 1e-4f) << i;  // the dither differs
    for (int i = count; i < n; ++i)
        ASSERT_EQ(part[i], 7.0f) << i;
}
