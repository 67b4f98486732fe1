// tests/dsp/ReaderMutationTest.cpp — the signal library's file readers in the seeded damage
// sweep: the multitone's output filter curve.
#include "dsp/GeneratorSettings.h"
#include "dsp/Multitone.h"
#include "dsp/Random.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// What the generator does with an accepted curve: the filtered multitone of type 0.
std::string UseCurve(std::vector<float>& output, std::vector<float>& work) {
    const CMultitoneFilter& f = *GetMultitoneFilter();
    if (f.PointCount() < 5)
        return "accepted a curve of fewer than 5 points";
    for (int i = 0; i < f.PointCount(); ++i) {
        if (!(std::isfinite(f.Frequency(i)) && f.Frequency(i) > 0))
            return "accepted a frequency that is not one";
        // Strictly rising, so a repeated frequency fails as well as a falling one: 100, 100 is
        // refused just like 100, 50.
        if (i > 0 && !(f.Frequency(i) > f.Frequency(i - 1)))
            return "accepted frequencies out of order";
        // Written as a negated comparison so that a NaN level, for which every comparison is
        // false, is reported too.
        if (!(std::fabs(f.Level(i)) <= kMaxFilterLevelDb))
            return "accepted a level beyond the bound";
    }
    // The settings only point at the caller's output, and the sequence length is taken from its
    // size, so the generator and the sample check below cover the same range.
    GeneratorSettings s;
    s.OutputBuffer = output.data();
    s.SampleRate = 48000;
    s.SequenceLength = static_cast<int>(output.size());
    s.MultitoneType = 0;
    s.MultitoneRes = 6;
    s.MultitoneFlow = 20;
    s.MultitoneFhigh = 20000;
    s.MultitoneUseFilter = 1;
    GenerateMultitone(&s, work.data());
    for (float x : output)
        if (!std::isfinite(x) || std::fabs(x) > 1)
            return "the filtered multitone is not a signal";
    return {};
}

// The returned row keeps references to the folder and both buffers, so all three must outlive it.
ReaderCase MultitoneCurveRow(const TempFolder& folder, std::vector<float>& output, std::vector<float>& work) {
    ReaderCase row;
    row.name = "multitone filter curve";
    // The first and third seeds hold exactly five points, the fewest UseCurve lets pass: damage
    // that costs one row leaves four, which the reader has to refuse.
    row.seeds = {
        "# frequency response, dB\nFreq(Hz) Level\n20, -3.0\n  50\t-1.0 comment\n100 0\n\n1000,0.5\n10000 -6\n",
        "5 -24.1\n10 -12.2\n20 -3.0\n50 -0.1\n100 0\n1000 -0.2\n5000 -4.9\n10000 -11.8\n20000 -21.8\n",
        "20\t-200\r\n200\t0\r\n2000\t200\r\n20000\t0\r\n40000\t-200\r\n"};
    row.headerBytes = 32;
    row.read = [&folder, &output, &work, count = 0](const std::string& bytes) mutable {
        // A new file each time: rewriting one file in place makes the file system flush it.
        const std::string path = (folder / ("curve" + std::to_string(count++) + ".txt")).string();
        WriteWholeFile(path, bytes);
        // Made anew before each load, so the count checked below belongs to this file alone.
        RecordingMessages messages;
        ReadOutcome outcome;
        outcome.accepted = GetMultitoneFilter()->LoadFromFile(path, 1) == 1;
        // The filter is one shared object that may still hold the curve of an earlier accepted
        // file; a refusal must leave it with no points and no name.
        if (!outcome.accepted) {
            if (GetMultitoneFilter()->PointCount() != 0 || !GetMultitoneFilter()->Name().empty())
                outcome.problem = "a refused curve was left in place";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = UseCurve(output, work);
        return outcome;
    };
    return row;
}

}  // namespace

TEST(DspReaderMutations, MultitoneFilterCurve) {
    TempFolder folder;
    std::vector<float> output(4096), work(4096);
    // The generator level is process-wide state and not part of the settings, so it is set here
    // rather than inherited from another test.
    SetGenAmplitude(0.25f, 0);
    ExpectReaderSurvivesMutations(MultitoneCurveRow(folder, output, work));
    // The last accepted curve would otherwise stay in the shared filter for later tests.
    GetMultitoneFilter()->Clear();
}
