// tests/directivity/ReaderMutationTest.cpp — the directivity file reader in the seeded damage
// sweep.
#include <gtest/gtest.h>

#include <cmath>

#include <fstream>

#include "core/PirFile.h"
#include "directivity/DirectivityData.h"
#include "directivity/SeriesPirFile.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace {

// A small set: a few angles on a short list, one set with user info and one without.
std::string ValidFile(const TempFolder& folder, const std::string& name, float low, float high, int step,
                      const std::string& info) {
    CDirectivityData set;
    set.SelectBands(low, high);
    for (int a = -step * 3; a <= step * 3; a += step)
        set.AddCurve(static_cast<float>(a), std::vector<float>(set.FrequencyCount(), -0.1f * std::abs(a)));
    set.UserInfo = info;
    const auto path = folder / name;
    set.Save(path.string());
    return ReadWholeFile(path);
}

// What the views and exports rely on in an accepted set.
std::string CheckSet(const CDirectivityData& set) {
    if (set.AngleCount() < 1 || set.AngleCount() > kMaxDirectivityAngles ||
        static_cast<int>(set.Curves.size()) != set.AngleCount())
        return "accepted an angle count the slots cannot hold";
    for (const auto& curve : set.Curves)
        if (static_cast<int>(curve.size()) != set.FrequencyCount())
            return "a curve of another length than the frequency list";
    for (int i = 0; i < set.ThirdOctaveCount; ++i)
        if (set.ThirdOctavePositions[i] < 0 || set.ThirdOctavePositions[i] >= set.FrequencyCount())
            return "a third-octave position outside the list";
    for (int i = 0; i < set.OctaveCount; ++i)
        if (set.OctavePositions[i] < 0 || set.OctavePositions[i] >= set.FrequencyCount())
            return "an octave position outside the list";
    for (int i = 0; i < set.ThirdOctaveCount; ++i)
        if (!set.Polar[i].empty() && static_cast<int>(set.Polar[i].size()) != set.AngleCount())
            return "a polar curve of another length than the angles";
    return {};
}

} // namespace

TEST(DirectivityReaderMutations, DirectivityFile) {
    TempFolder folder;
    ReaderCase row;
    row.name = "directivity .dpf";
    row.seeds = {ValidFile(folder, "a.dpf", 900, 1300, 10, "front baffle"), ValidFile(folder, "b.dpf", 100, 130, 30, "")};
    row.headerBytes = 48;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("m" + std::to_string(count++) + ".dpf")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        CDirectivityData set;
        set.FileName = "kept.dpf";
        ReadOutcome outcome;
        outcome.accepted = set.Load(path, kDirectivitySpherical);
        if (!outcome.accepted) {
            if (set.FileName != "kept.dpf" || set.AngleCount() != 0 || set.FrequencyCount() != 0)
                outcome.problem = "a refused file changed the set";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        outcome.problem = CheckSet(set);
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}

// A series response: what the directivity data and the group export read of each angle.
TEST(DirectivityReaderMutations, SeriesResponse) {
    TempFolder folder;
    auto valid = [&folder](int count, int rate, const std::string& note) {
        PirHeader header = NewDocumentHeader(rate, true, 12.5f);
        header.NumSamples = count;
        std::vector<float> x(static_cast<std::size_t>(count), 0.0f);
        x[static_cast<std::size_t>(count / 3)] = 0.75f;
        const auto path = folder / "seed.pir";
        {
            std::ofstream out(path, std::ios::binary);
            WritePirFile(out, header, x.data(), note);
        }
        return ReadWholeFile(path);
    };
    ReaderCase row;
    row.name = "series .pir";
    row.seeds = {valid(256, 48000, "front"), valid(100, 44100, "")};
    row.headerBytes = 80;
    row.read = [&folder, count = 0](const std::string& bytes) mutable {
        const std::string path = (folder / ("m" + std::to_string(count++) + ".pir")).string();
        WriteWholeFile(path, bytes);
        RecordingMessages messages;
        PirHeader header{};
        header.NumSamples = -7;
        std::vector<float> samples{1.0f};
        ReadOutcome outcome;
        outcome.accepted = ReadSeriesPirFile(path, &header, &samples);
        if (!outcome.accepted) {
            if (header.NumSamples != -7 || samples.size() != 1)
                outcome.problem = "a refused file changed the caller's record";
            else if (messages.shown.size() != 1)
                outcome.problem = "a refusal without exactly one message";
            return outcome;
        }
        if (header.NumSamples < 1 || header.NumSamples > kPirMaxSamples || header.SampleRate < 1 ||
            static_cast<int>(samples.size()) != header.NumSamples)
            outcome.problem = "accepted a sample count or rate a spectrum cannot use";
        for (float v : samples)
            if (!std::isfinite(v))
                outcome.problem = "accepted a sample that is not a number";
        return outcome;
    };
    ExpectReaderSurvivesMutations(row);
}
