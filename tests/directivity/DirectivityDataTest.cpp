// tests/directivity/DirectivityDataTest.cpp — the band list, the band polars against closed
// forms (omnidirectional and cardioid sources), normalising, mirroring and the .dpf file.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>

#include "directivity/DirectivityData.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "dsp/MathConstants.h"

namespace {


// A set on the 50 Hz .. 20 kHz list whose every frequency has the level pattern(angle) in dB.
CDirectivityData PatternSet(float first, float last, float step, double (*pattern)(double radians)) {
    // The bands are selected before the first curve, since each curve is filled to the length
    // FrequencyCount() reports. Angles are built by repeated float addition, so the loop bound has
    // a margin of 0.001 degree to keep the last angle in; -180 to 180 in steps of 5 gives 73
    // curves, with both ends present.
    CDirectivityData set;
    set.SelectBands(50, 20000);
    for (float a = first; a <= last + 1e-3f; a += step)
        set.AddCurve(a, std::vector<float>(set.FrequencyCount(), static_cast<float>(pattern(a * kPi / 180))));
    return set;
}

// The patterns return a level in dB for an angle in radians, 0 dB on the axis.
double Omni(double) { return 0; }
// The floor of 1e-10 keeps log10 away from zero: the null at 180 degrees becomes -200 dB instead
// of minus infinity. The dipole below has its nulls at 90 degrees floored the same way.
double Cardioid(double theta) { return 20 * std::log10(std::max(1e-10, (1 + std::cos(theta)) / 2)); }
double Dipole(double theta) { return 20 * std::log10(std::max(1e-10, std::fabs(std::cos(theta)))); }

// Binary mode and the stream buffer iterators keep line ends and white space as they are, so sizes
// and offsets can be compared. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // a following Load opens it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Overwrites four bytes in place, in the machine's byte order, and does not grow the string: at +
// 4 must not exceed its size.
void PutInt(std::string& bytes, std::size_t at, std::int32_t value) { std::memcpy(&bytes[at], &value, 4); }

} // namespace

TEST(DirectivityData, BandsOfTheUsualRange) {
    CDirectivityData set;
    set.SelectBands(50, 20000);
    // The list has 8 steps to a third octave: 27 thirds span 26 intervals, so 26 * 8 + 1 = 209
    // frequencies with both ends counted.
    EXPECT_EQ(set.FrequencyCount(), 209);
    EXPECT_FLOAT_EQ(set.Frequencies.front(), 50);
    EXPECT_FLOAT_EQ(set.Frequencies.back(), 20000);
    ASSERT_EQ(set.ThirdOctaveCount, 27);
    EXPECT_FLOAT_EQ(set.Frequencies[set.ThirdOctavePositions[0]], 50);
    EXPECT_FLOAT_EQ(set.Frequencies[set.ThirdOctavePositions[26]], 20000);
    EXPECT_EQ(set.ThirdOctavePositions[1] - set.ThirdOctavePositions[0], 8);
    // The octaves run 63, 125, 250 and so on up to 16000 Hz, so neither end of the list is itself
    // an octave band.
    ASSERT_EQ(set.OctaveCount, 9);
    EXPECT_FLOAT_EQ(set.Frequencies[set.OctavePositions[0]], 63);
    EXPECT_FLOAT_EQ(set.Frequencies[set.OctavePositions[8]], 16000);
}

// Q against the closed forms: sphere 1 (omni), 3 (cardioid), 3 (dipole, power cos^2);
// circle 1, 8/3 and 2; over a half space (-90..90, 180 degrees covered) the cylindrical
// mean is halved, so an omni source has Q 2. Left sums over 5-degree steps: within 1 %.
TEST(DirectivityData, DirectivityFactorAndBeamwidthOfKnownPatterns) {
    // The expected beamwidth is twice the angle at which the pattern has fallen by 6 dB, an
    // amplitude of 10^-0.3 = 0.501. For the cardioid (1 + cos) / 2 = 0.501 gives cos = 0.0024, so
    // 89.9 degrees a side and about 179.7 in all; for the dipole cos = 0.501 gives 59.9 a side and
    // about 119.8. An omni source does not fall that far, so 360 is expected even where the curves
    // cover only half a circle.
    struct Case {
        const char* name;
        double (*pattern)(double);
        float first, last;
        int type;
        double q;
        double beamwidth; // -6 dB, degrees
    } cases[] = {
        {"omni, sphere", Omni, -180, 180, kDirectivitySpherical, 1.0, 360},
        {"omni, circle", Omni, -180, 180, kDirectivityCylindrical, 1.0, 360},
        {"omni, half circle", Omni, -90, 90, kDirectivityCylindrical, 2.0, 360},
        {"cardioid, sphere", Cardioid, -180, 180, kDirectivitySpherical, 3.0, 2 * std::acos(2 * std::pow(10, -0.3) - 1) * 180 / kPi},
        {"cardioid, circle", Cardioid, -180, 180, kDirectivityCylindrical, 8.0 / 3, 2 * std::acos(2 * std::pow(10, -0.3) - 1) * 180 / kPi},
        {"dipole, sphere", Dipole, -180, 180, kDirectivitySpherical, 3.0, 2 * std::acos(std::pow(10, -0.3)) * 180 / kPi},
        {"dipole, circle", Dipole, -180, 180, kDirectivityCylindrical, 2.0, 2 * std::acos(std::pow(10, -0.3)) * 180 / kPi},
    };
    for (const Case& c : cases) {
        RecordingMessages messages;
        CDirectivityData set = PatternSet(c.first, c.last, 5, c.pattern);
        set.ComputeBandPolars(true, c.type);
        ASSERT_TRUE(messages.shown.empty()) << c.name;
        EXPECT_EQ(set.SymmetricRange, 1) << c.name;
        // The lowest, a middle and the highest third octave. All frequencies of the set carry the
        // same level, so the three must agree with the one closed form.
        for (int band : {0, 13, 26}) {
            EXPECT_NEAR(set.Q[band], c.q, 0.01 * c.q) << c.name << " band " << band;
            EXPECT_NEAR(set.Beamwidth[band], c.beamwidth, 1.0) << c.name << " band " << band;
        }
        // Band 13 is the thirteenth third octave above 50 Hz: 63, 80, 100 and so on to 1000.
        EXPECT_FLOAT_EQ(set.BandFrequency[13], 1000) << c.name;
    }
}

TEST(DirectivityData, NarrowOrOneSidedRangeHasNoDirectivityFactor) {
    // The three ranges fail in different ways: symmetric but too narrow, one side only, and both
    // sides with unequal ends. Each still has 0 degrees, so the polars can be computed and Q takes
    // the neutral value 1, which is 0 dB, rather than the 0 left when the reference angle is
    // missing.
    for (auto range : {std::pair{-30.0f, 30.0f}, std::pair{0.0f, 90.0f}, std::pair{-60.0f, 90.0f}}) {
        CDirectivityData set = PatternSet(range.first, range.second, 10, Cardioid);
        set.ComputeBandPolars(true, kDirectivitySpherical);
        EXPECT_EQ(set.SymmetricRange, 0) << range.first << ".." << range.second;
        EXPECT_FLOAT_EQ(set.Q[5], 1) << range.first << ".." << range.second;
    }
}

TEST(DirectivityData, PolarsNormaliseToTheirMaximumAndKeepTheReference) {
    CDirectivityData set = PatternSet(-90, 90, 10, Cardioid);
    for (auto& curve : set.Curves)
        for (float& v : curve)
            v += 80; // a measured level, not 0 dB
    // Without normalising, the reference is the level at 0 degrees: the cardioid's 0 dB plus the
    // 80 added above. The second call works on the same curves and brings that reference to 0,
    // because the cardioid has its maximum there.
    set.ComputeBandPolars(false, kDirectivityCylindrical);
    EXPECT_NEAR(set.ReferenceValue[3], 80, 1e-4);
    set.ComputeBandPolars(true, kDirectivityCylindrical);
    EXPECT_NEAR(set.ReferenceValue[3], 0, 1e-4);
    // Polar entries follow the order of the angles, so index 0 is -90 degrees, where the cardioid
    // is at half amplitude, about -6.02 dB.
    EXPECT_NEAR(set.Polar[3][0], Cardioid(-kPi / 2), 1e-4);
    EXPECT_EQ(set.NearestBandIndex(1000), 13);
    // 1100 Hz lies 100 Hz from the 1000 Hz band and 150 Hz from the one at 1250. A frequency below
    // the list, as in the next check, gets the first band.
    EXPECT_EQ(set.NearestBandIndex(1100), 13);
    EXPECT_EQ(set.NearestBandIndex(5), 0);
}

TEST(DirectivityData, WithoutZeroDegreesTheOldBandDataAreGone) {
    CDirectivityData set = PatternSet(-90, 90, 10, Cardioid);
    set.ComputeBandPolars(true, kDirectivitySpherical);
    // One entry an angle: -90 to 90 in steps of 10 makes 19.
    ASSERT_EQ(set.Polar[0].size(), 19u);
    // The band list stays in use for the new curves, without another SelectBands. The two angles
    // added next leave out 0, so the recomputation has no reference.
    set.ClearResponses();
    set.AddCurve(10, std::vector<float>(set.FrequencyCount(), -1));
    set.AddCurve(20, std::vector<float>(set.FrequencyCount(), -2));
    RecordingMessages messages;
    set.ComputeBandPolars(true, kDirectivitySpherical);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Reference (Zero) angle must be specified"}));
    // The 19 old entries would no longer match the two angles now in the set, so a failed
    // computation must empty the polars and zero Q instead of leaving the earlier results.
    EXPECT_TRUE(set.Polar[0].empty());
    EXPECT_EQ(set.Q[0], 0);
}

TEST(DirectivityData, NormaliseSortAndMirror) {
    CDirectivityData set;
    set.SelectBands(1000, 1070); // 1000, 1030, 1060
    ASSERT_EQ(set.FrequencyCount(), 3);
    // The angles go in out of order, so the sort has to move each curve along with its angle: {1,
    // 2, 3} was added first and must end up at index 1, with 30 degrees.
    set.AddCurve(30, {1, 2, 3});
    set.AddCurve(0, {4, 6, 8});
    set.AddCurve(60, {0, 9, 1});
    set.SortByAngle();
    EXPECT_EQ(set.Angles, (std::vector<float>{0, 30, 60}));
    EXPECT_EQ(set.Curves[1], (std::vector<float>{1, 2, 3}));

    // Normalising changes the curves in place, so it is tried on a copy and the set keeps its raw
    // levels for the next step.
    CDirectivityData byMax = set;
    // One maximum is taken over all angles and frequencies, here the 9 at 60 degrees, and is
    // subtracted everywhere: {0, 9, 1} becomes {-9, 0, -8}.
    EXPECT_FLOAT_EQ(byMax.NormalizeToMax(), 9);
    EXPECT_EQ(byMax.Curves[2], (std::vector<float>{-9, 0, -8}));

    set.NormalizeToAngle(-1, 0);
    EXPECT_EQ(set.Curves[0], (std::vector<float>{-1, -1, -1}));
    EXPECT_EQ(set.Curves[1], (std::vector<float>{-2, -3, -4}));
    EXPECT_EQ(set.Curves[2], (std::vector<float>{-3, 4, -6}));

    // Mirroring adds -30 and -60 with the curves of their positive partners but does not double 0,
    // so three angles become five. The sort afterwards puts them in order for the checks by index.
    EXPECT_TRUE(set.MirrorAngles());
    set.SortByAngle();
    EXPECT_EQ(set.Angles, (std::vector<float>{-60, -30, 0, 30, 60}));
    EXPECT_EQ(set.Curves[0], set.Curves[4]);
    // True means that the set is in order, not that angles were added; false is kept for a mirror
    // that would exceed the limit.
    EXPECT_TRUE(set.MirrorAngles()); // negative angles now: nothing more
    EXPECT_EQ(set.AngleCount(), 5);
}

TEST(DirectivityData, NoMoreThan360Angles) {
    RecordingMessages messages;
    CDirectivityData set;
    set.SelectBands(1000, 1000);
    // Angles 0 to 359 fill the set to its limit of 360 and each must be taken; the next one is
    // refused and leaves the count as it was.
    for (int a = 0; a < 360; ++a)
        ASSERT_TRUE(set.AddCurve(static_cast<float>(a), {0}));
    EXPECT_FALSE(set.AddCurve(360, {0}));
    EXPECT_EQ(set.AngleCount(), 360);

    CDirectivityData half;
    half.SelectBands(1000, 1000);
    // The 180 angles above zero would each gain a partner: 181 + 180 = 361. The mirror is refused
    // as a whole, so the count stays 181 and no part of it is added.
    for (int a = 0; a <= 180; ++a)
        half.AddCurve(static_cast<float>(a), {0}); // 181 angles would mirror to 361
    EXPECT_FALSE(half.MirrorAngles());
    EXPECT_EQ(half.AngleCount(), 181);
    // One message from the refused AddCurve and one from the refused MirrorAngles.
    EXPECT_EQ(messages.shown, (std::vector<std::string>(2, kTooManyAnglesMessage)));
}

TEST(DirectivityFile, RoundTripIsBitExact) {
    TempFolder folder;
    CDirectivityData set = PatternSet(-90, 90, 15, Cardioid);
    set.UserInfo = "Woofer, 1 m";
    set.Smoothing = 6;
    set.NormalizationLevel = -2.5f;
    set.NormalizationAngle = 0;
    set.Normalized = 1;
    const std::string first = (folder / "first.dpf").string();
    ASSERT_TRUE(set.Save(first));
    // Save takes over the name without its folder, and Load does the same below.
    EXPECT_EQ(set.FileName, "first.dpf");

    CDirectivityData loaded;
    ASSERT_TRUE(loaded.Load(first, kDirectivitySpherical));
    EXPECT_EQ(loaded.Angles, set.Angles);
    EXPECT_EQ(loaded.Frequencies, set.Frequencies);
    EXPECT_EQ(loaded.Curves, set.Curves);
    EXPECT_EQ(loaded.UserInfo, "Woofer, 1 m");
    EXPECT_EQ(loaded.ThirdOctaveCount, 27);
    EXPECT_EQ(std::vector<int>(loaded.ThirdOctavePositions, loaded.ThirdOctavePositions + 27),
              std::vector<int>(set.ThirdOctavePositions, set.ThirdOctavePositions + 27));
    EXPECT_EQ(loaded.OctaveCount, 9);
    EXPECT_EQ(loaded.FileName, "first.dpf");
    // A new set would not have this value: the cardioid over -90 to 90 has a spherical Q above 1,
    // so Load must have run the band computation with the type it was given.
    EXPECT_GT(loaded.Q[10], 1); // the band data were recomputed

    // Saving the loaded set again covers the fields not compared one by one, such as the smoothing
    // and the normalisation: a value lost in loading would change the second file.
    const std::string second = (folder / "second.dpf").string();
    ASSERT_TRUE(loaded.Save(second));
    // The size below comes to 48 + 4 * 2975 + 11 = 11959 bytes: 13 angles with 209 levels each,
    // and a user info of 11 characters with no terminator.
    const std::string bytes = ReadBytes(first);
    EXPECT_EQ(ReadBytes(second), bytes);
    // 48 header bytes, the arrays, the curves, the user info.
    EXPECT_EQ(bytes.size(), 48u + 4 * (13 + 209 + 27 + 9 + 13 * 209) + 11);
    EXPECT_EQ(bytes.substr(0, 4), std::string("DPF\0", 4));
}

TEST(DirectivityFile, Version256TakesAFlatZeroDegreeCurveAsItsNormalisation) {
    TempFolder folder;
    CDirectivityData set = PatternSet(-30, 30, 10, Cardioid);
    // Makes the curve at 0 degrees flat at -3.2 dB, which is the trace the loader has to recognise
    // once the fields are gone.
    set.NormalizeToAngle(-3.2f, 0);
    const std::string path = (folder / "old.dpf").string();
    ASSERT_TRUE(set.Save(path));
    // The older layout: no normalisation fields.
    std::string bytes = ReadBytes(path);
    PutInt(bytes, 4, 256);
    // Three 32-bit values are taken out at byte 24, so the header shrinks from 48 to 36 bytes and
    // what follows moves up by 12.
    bytes.erase(24, 12);
    WriteBytes(path, bytes);

    CDirectivityData loaded;
    ASSERT_TRUE(loaded.Load(path, kDirectivitySpherical));
    EXPECT_EQ(loaded.Normalized, 1);
    EXPECT_FLOAT_EQ(loaded.NormalizationLevel, -3.2f);
    EXPECT_FLOAT_EQ(loaded.NormalizationAngle, 0);
    // The normalisation is only read off the curves; the levels themselves must not be shifted a
    // second time.
    EXPECT_EQ(loaded.Curves, set.Curves);
}

TEST(DirectivityFile, RefusalsLeaveTheSetUntouched) {
    TempFolder folder;
    CDirectivityData source = PatternSet(-30, 30, 10, Cardioid); // F 209, T 27, O 9, A 7
    const std::string good = (folder / "good.dpf").string();
    ASSERT_TRUE(source.Save(good));
    const std::string valid = ReadBytes(good);
    // With 7 angles and 209 frequencies this is 48 + 4 * 216 = 912. The offsets hold only for the
    // counts of the source set above, so they must change along with its angle range or bands.
    const std::size_t positions = 48 + 4 * (7 + 209); // the third-octave positions
    const std::size_t infoLength = 40;
    // The curves follow the 27 + 9 band positions: 912 + 4 * 36 = 1056.
    const std::size_t angles = 48, frequencies = 48 + 4 * 7, curves = positions + 4 * (27 + 9);
    // Lets a float go through PutInt with its bit pattern unchanged, including NaN and infinity.
    auto bits = [](float v) { return std::bit_cast<std::int32_t>(v); };

    struct Case {
        const char* name;
        std::size_t at; // where the 32-bit value goes (npos: cut the file there instead)
        std::int32_t value;
        const char* message;
    } cases[] = {
        {"signature", 0, 0x00465058, "Bad file signature"},
        {"version 258", 4, 258, "Error: .dpf file made with newer Kelvo version"},
        {"no frequencies", 8, 0, "Bad data in directivity file!"},
        {"more frequencies than the series", 8, 401, "Bad data in directivity file!"},
        {"50 third-octave bands", 12, 50, "Bad data in directivity file!"},
        {"negative third-octave count", 12, -1, "Bad data in directivity file!"},
        {"17 octave bands", 16, 17, "Bad data in directivity file!"},
        {"negative octave count", 16, -3, "Bad data in directivity file!"},
        {"361 angles", 20, 361, "Bad data in directivity file!"},
        {"no angles", 20, 0, "Bad data in directivity file!"},
        {"more angles than the file holds", 20, 8, "Bad data in directivity file!"},
        {"band position past the list", positions, 209, "Bad data in directivity file!"},
        {"negative band position", positions + 8, -1, "Bad data in directivity file!"},
        {"user info longer than the file", infoLength, 1000, "Bad data in directivity file!"},
        {"negative user info length", infoLength, -1, "Bad data in directivity file!"},
        {"cut inside the curves", std::string::npos, 1000, "Bad data in directivity file!"},
        {"angle beyond a full turn", angles + 4, bits(-361), "Bad data in directivity file!"},
        {"angle that is no number", angles, bits(std::nanf("")), "Bad data in directivity file!"},
        {"frequency of 0 Hz", frequencies, bits(0), "Bad data in directivity file!"},
        {"negative frequency", frequencies + 40, bits(-1000), "Bad data in directivity file!"},
        {"level far below any analysis floor", curves + 100, bits(-1e30f), "Bad data in directivity file!"},
        {"level far above any response", curves, bits(1001), "Bad data in directivity file!"},
        {"infinite level", curves + 8, bits(INFINITY), "Bad data in directivity file!"},
    };
    for (const Case& c : cases) {
        // Each case starts from the valid bytes again, so just one thing is wrong at a time and
        // the message can be tied to it.
        std::string bytes = valid;
        if (c.at == std::string::npos)
            bytes.resize(static_cast<std::size_t>(c.value));
        else
            PutInt(bytes, c.at, c.value);
        const std::string path = (folder / "damaged.dpf").string();
        WriteBytes(path, bytes);
        // The set differs from the file in its angles, levels and name, 5 omnidirectional curves
        // against 7 cardioid ones, so a load that had stored part of the file before refusing
        // would show in the comparisons.
        CDirectivityData set = PatternSet(-90, 90, 45, Omni);
        set.ComputeBandPolars(true, kDirectivitySpherical);
        set.FileName = "kept.dpf";
        const CDirectivityData before = set;
        RecordingMessages messages;
        EXPECT_FALSE(set.Load(path, kDirectivitySpherical)) << c.name;
        // Exactly one message a refusal: a second one would fail this as much as a wrong text.
        EXPECT_EQ(messages.shown, (std::vector<std::string>{c.message})) << c.name;
        EXPECT_EQ(set.Angles, before.Angles) << c.name;
        EXPECT_EQ(set.Curves, before.Curves) << c.name;
        // The computed band data must survive too, not just the curves they came from.
        EXPECT_EQ(set.Polar[4], before.Polar[4]) << c.name;
        EXPECT_EQ(set.FileName, "kept.dpf") << c.name;
    }
    // A silent angle at the analysis floor, normalised and compensated, still loads.
    std::string deep = valid;
    // Byte 100 of the curves is level 25 of the first angle, 4 bytes a level, which is the entry
    // read back below. The same place held -1e30 in the refused case.
    PutInt(deep, curves + 100, bits(-700));
    WriteBytes((folder / "deep.dpf").string(), deep);
    CDirectivityData set;
    RecordingMessages messages;
    EXPECT_TRUE(set.Load((folder / "deep.dpf").string(), kDirectivitySpherical));
    EXPECT_EQ(set.Curves[0][25], -700);
}

TEST(DirectivityFile, EmptyOrUnwritableSaveKeepsTheName) {
    TempFolder folder;
    RecordingMessages messages;
    CDirectivityData empty;
    // A set with no curves is refused without a message and without creating a file.
    EXPECT_FALSE(empty.Save((folder / "empty.dpf").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.dpf"));
    EXPECT_TRUE(messages.shown.empty());

    CDirectivityData set = PatternSet(-30, 30, 10, Omni);
    // The parent folder does not exist, so the file cannot be created. This failure is reported,
    // and the set keeps its default name, which only a successful Save replaces.
    EXPECT_FALSE(set.Save((folder / "no such folder" / "x.dpf").string()));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Can't create the file"}));
    EXPECT_EQ(set.FileName, "Untitled.dpf");
}

// A reference 400 dB above the sides (a silent side angle at the analysis floor, less its
// compensation) makes the spherical Q larger than a float holds: it keeps the largest float,
// so the exports and the DI read-out stay numbers.
TEST(DirectivityData, DirectivityFactorBeyondFloatRangeIsCapped) {
    CDirectivityData set;
    set.SelectBands(900, 1300);
    // On the axis the sphere's weight, the sine of the angle, is 0, so the mean power comes from
    // the sides alone: -400 dB is a power ratio of 1e-40. Q then lies near 1e40, past the largest
    // float of about 3.4e38.
    for (auto [angle, level] : {std::pair{-90.0f, -400.0f}, std::pair{0.0f, 0.0f}, std::pair{90.0f, -400.0f}})
        set.AddCurve(angle, std::vector<float>(set.FrequencyCount(), level));
    set.ComputeBandPolars(true, kDirectivitySpherical);
    // Needed for the next check to mean anything: a range not taken as symmetric would give Q 1
    // and not reach the cap.
    ASSERT_EQ(set.SymmetricRange, 1);
    EXPECT_EQ(set.Q[0], std::numeric_limits<float>::max());
    // 10 * log10(3.4e38) = 385.3 dB, a finite index from the capped factor.
    EXPECT_NEAR(DirectivityIndexDb(set.Q[0]), 385.3, 0.1);
}
