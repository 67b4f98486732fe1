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

namespace {

ZcvContents Sample() {
    ZcvContents c;
    c.cursor = 2;
    c.fftSize = 131072;
    c.sampleRate = 96000.0f;
    c.frequency = {5.0f, 1e-3f, 20000.5f};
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
// the same frequencies and magnitudes (a text line cannot hold a negative frequency, and a
// 0 Hz point at the head of a text is left out, so both stand in the second point here).
TEST(ImpedanceCurveReaders, BinaryAndTextAgreeOnEveryPoint) {
    struct Case { const char* frequency; const char* magnitude; bool usable; };
    const Case cases[] = {
        {"20", "6.5", true},       {"0", "6.5", false},      {"1e-40", "6.5", false},
        {"1e-5", "6.5", true},     {"1e7", "6.5", true},     {"1.1e7", "6.5", false},
        {"20", "1e10", true},      {"20", "1.01e10", false}, {"20", "1e11", false},
        {"20", "0", true},
    };
    for (const Case& c : cases) {
        const float f = std::strtof(c.frequency, nullptr), m = std::strtof(c.magnitude, nullptr);
        ZcvContents curve = Sample();
        curve.frequency = {1e-5f, f, 1e7f};
        curve.magnitude[1] = m;
        std::ostringstream out;
        ASSERT_TRUE(WriteZcvFile(out, curve));
        std::istringstream binary(out.str());
        ZcvContents read;
        EXPECT_EQ(ReadZcvContents(binary, read) == ZcvReadResult::Ok, c.usable) << c.frequency << " Hz, " << c.magnitude;

        std::istringstream text(std::string("1e-5 1\n") + c.frequency + " " + c.magnitude + "\n1e7 1\n");
        ImpedancePoints points;
        const ImpedanceTextRead textRead = ReadImpedanceTextPoints(text, points);
        EXPECT_EQ(textRead.result == ImpedanceTextResult::Ok, c.usable) << c.frequency << " Hz, " << c.magnitude;
        if (!c.usable) {
            EXPECT_EQ(textRead.line, 2) << "the text names the line of the refused point";
        }
    }
}
