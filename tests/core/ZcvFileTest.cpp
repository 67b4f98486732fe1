// The .zcv codec on its own: what the one writer puts down, the one reader gives back bit for
// bit, the writer refuses a record the layout cannot hold, and the reader holds each point to
// the rule the impedance text reader holds it to.
#include "core/ZcvFile.h"

#include "core/ImpedanceTextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace {

ZcvContents Sample() {
    ZcvContents c;
    c.cursor = 2;
    c.fftSize = 131072;
    c.sampleRate = 96000.0f;
    c.frequency = {1e-3f, 5.0f, 20000.5f};
    c.magnitude = {-0.0f, std::numeric_limits<float>::denorm_min(), 1e10f};
    c.phase = {-90.0f, 0.1f, 89.999f};
    c.notes = std::string("woofer \xE9\r\nline two\0end", 22);
    return c;
}

std::int32_t IntAt(const std::string& bytes, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

}  // namespace

TEST(ZcvFile, WrittenRecordsReadBackBitForBit) {
    for (const std::string& notes : {Sample().notes, std::string()}) {
        ZcvContents written = Sample();
        written.notes = notes;
        std::ostringstream out;
        ASSERT_TRUE(WriteZcvFile(out, written));
        const std::string bytes = out.str();
        ASSERT_EQ(bytes.size(), 32 + 12 * 3 + notes.size());
        EXPECT_EQ(bytes.substr(0, 4), std::string("ZCV\0", 4));
        EXPECT_EQ(IntAt(bytes, 4), 257);
        EXPECT_EQ(IntAt(bytes, 8), 0);
        EXPECT_EQ(IntAt(bytes, 12), 3);

        std::istringstream in(bytes);
        ZcvContents read;
        ASSERT_EQ(ReadZcvContents(in, read), ZcvReadResult::Ok);
        EXPECT_EQ(read.layout, ZcvLayout::Current);
        EXPECT_EQ(read.cursor, 2);
        EXPECT_EQ(read.fftSize, 131072);
        EXPECT_EQ(read.sampleRate, 96000.0f);
        EXPECT_EQ(read.notes, notes);
        ASSERT_EQ(read.frequency.size(), 3u);
        // Compared as bits: -0 and the smallest denormal must survive as they are.
        EXPECT_EQ(std::memcmp(read.frequency.data(), written.frequency.data(), 12), 0);
        EXPECT_EQ(std::memcmp(read.magnitude.data(), written.magnitude.data(), 12), 0);
        EXPECT_EQ(std::memcmp(read.phase.data(), written.phase.data(), 12), 0);
    }
}

TEST(ZcvFile, WriterRefusesRecordsTheLayoutCannotHold) {
    ZcvContents unpaired = Sample();
    unpaired.phase.pop_back();
    ZcvContents tooLong = Sample();
    tooLong.frequency.assign(kZcvMaxPoints + 1, 10.0f);
    tooLong.magnitude = tooLong.phase = tooLong.frequency;
    for (const ZcvContents& c : {unpaired, tooLong}) {
        std::ostringstream out;
        EXPECT_FALSE(WriteZcvFile(out, c));
        EXPECT_TRUE(out.str().empty());
    }
}

// One rule for a point of an impedance curve: the binary and the text reader take and refuse
// the same frequencies, magnitudes and phases (a text line cannot hold a negative frequency,
// and a 0 Hz point at the head of a text is left out, so both stand in the second point here).
// The bounds keep overflow out, they do not judge the load: open terminals measure 10^11 ohm.
TEST(ImpedanceCurveReaders, BinaryAndTextAgreeOnEveryPoint) {
    struct Case { const char* frequency; const char* magnitude; const char* phase; bool usable; };
    const Case cases[] = {
        {"20", "6.5", "0", true},       {"0", "6.5", "0", false},      {"1e-40", "6.5", "0", false},
        {"1e-5", "6.5", "0", true},     {"1e7", "6.5", "0", true},     {"1.1e7", "6.5", "0", false},
        {"20", "1e10", "0", true},      {"20", "1.01e10", "0", true},  {"20", "1e11", "0", true},
        {"20", "1e30", "0", true},      {"20", "1.01e30", "0", false}, {"20", "1e38", "0", false},
        {"20", "0", "0", true},         {"20", "-1", "0", false},      {"20", "-1e-30", "0", false},
        {"20", "6.5", "-180", true},    {"20", "6.5", "360", true},    {"20", "6.5", "-360", true},
        {"20", "6.5", "360.1", false},  {"20", "6.5", "-1e28", false}, {"20", "6.5", "1e30", false},
    };
    for (const Case& c : cases) {
        const float f = std::strtof(c.frequency, nullptr), m = std::strtof(c.magnitude, nullptr),
                    p = std::strtof(c.phase, nullptr);
        const std::string what = std::string(c.frequency) + " Hz, " + c.magnitude + " ohm, " + c.phase + " deg";
        ZcvContents curve = Sample();
        curve.frequency = {1e-5f, f, 1e7f};
        curve.magnitude[1] = m;
        curve.phase[1] = p;
        std::ostringstream out;
        ASSERT_TRUE(WriteZcvFile(out, curve));
        std::istringstream binary(out.str());
        ZcvContents read;
        EXPECT_EQ(ReadZcvContents(binary, read) == ZcvReadResult::Ok, c.usable) << what;

        std::istringstream text(std::string("1e-5 1\n") + c.frequency + " " + c.magnitude + " " + c.phase + "\n1e7 1\n");
        ImpedancePoints points;
        const ImpedanceTextRead textRead = ReadImpedanceTextPoints(text, points);
        EXPECT_EQ(textRead.result == ImpedanceTextResult::Ok, c.usable) << what;
        if (!c.usable) {
            EXPECT_EQ(textRead.line, 2) << "the text names the line of the refused point";
        }
    }
}

// ... and one rule for their order: frequencies never fall, equal neighbours pass.
TEST(ImpedanceCurveReaders, BinaryAndTextAgreeOnOrder) {
    struct Case { std::vector<float> frequency; bool usable; };
    const Case cases[] = {
        {{10, 20, 30}, true}, {{10, 10, 30}, true}, {{10, 30, 30}, true},
        {{10, 30, 20}, false}, {{30, 20, 10}, false}, {{20, 10, 30}, false},
    };
    for (const Case& c : cases) {
        ZcvContents curve = Sample();
        curve.frequency = c.frequency;
        std::ostringstream out;
        ASSERT_TRUE(WriteZcvFile(out, curve));
        std::istringstream binary(out.str());
        ZcvContents read;
        EXPECT_EQ(ReadZcvContents(binary, read) == ZcvReadResult::Ok, c.usable)
            << c.frequency[0] << " " << c.frequency[1] << " " << c.frequency[2];

        std::ostringstream lines;
        for (float f : c.frequency)
            lines << f << " 1 0\n";
        std::istringstream text(lines.str());
        ImpedancePoints points;
        EXPECT_EQ(ReadImpedanceTextPoints(text, points).result,
                  c.usable ? ImpedanceTextResult::Ok : ImpedanceTextResult::NotAscending)
            << c.frequency[0] << " " << c.frequency[1] << " " << c.frequency[2];
    }
}
