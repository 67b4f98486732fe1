// tests/audio/WaveFormatTest.cpp — the wave format a device open builds, and the checks that
// refuse a format before the device is asked.
#include "audio/WaveFormat.h"

#include <gtest/gtest.h>

namespace {

// Builds one format for each row and compares every field, so a wrong derived size shows up as its
// own failure beside the fields it was worked out from.
TEST(WaveFormat, BuiltFromTheEnginesValues)
{
    struct Case {
        const char* name;
        // Codes 2, 3 and 4 give 16, 24 and 32-bit PCM, the code being the bytes in a sample; 5
        // gives 32-bit float, also four bytes.
        int channels, format, rate, mask;
        bool extensible;
        // Filled by position, in the order the loop below compares the fields.
        WaveFormatDesc expected;
    };
    // Block align is channels times sample bytes, and bytes per second is rate times block align:
    // six channels of code 4 give 24, and 96000 × 24 = 2304000. A mask of 0 for extensible stereo
    // comes back as 3, while the masks 4 and 0x3F are kept as passed.
    const Case cases[] = {
        {"16-bit stereo, extensible", 2, 2, 48000, 0, true,
         {kWaveFormatExtensible, 2, 48000, 192000, 4, 16, 22, 16, 3, kWaveFormatPcm}},
        {"float stereo, extensible", 2, 5, 48000, 0, true,
         {kWaveFormatExtensible, 2, 48000, 384000, 8, 32, 22, 32, 3, kWaveFormatIeeeFloat}},
        {"24-bit mono, extensible: the caller's mask", 1, 3, 44100, 4, true,
         {kWaveFormatExtensible, 1, 44100, 132300, 3, 24, 22, 24, 4, kWaveFormatPcm}},
        {"six channels, extensible: the caller's mask", 6, 4, 96000, 0x3F, true,
         {kWaveFormatExtensible, 6, 96000, 2304000, 24, 32, 22, 32, 0x3F, kWaveFormatPcm}},
        {"16-bit stereo, PCM", 2, 2, 48000, 0, false, {kWaveFormatPcm, 2, 48000, 192000, 4, 16, 0, 0, 0, kWaveFormatPcm}},
        {"float mono, IEEE float", 1, 5, 8000, 0, false,
         {kWaveFormatIeeeFloat, 1, 8000, 32000, 4, 32, 0, 0, 0, kWaveFormatPcm}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveFormatDesc f = BuildWaveFormat(c.channels, c.format, c.rate, c.mask, c.extensible);
        const WaveFormatDesc& e = c.expected;
        EXPECT_EQ(f.tag, e.tag);
        EXPECT_EQ(f.channels, e.channels);
        EXPECT_EQ(f.rate, e.rate);
        EXPECT_EQ(f.avgBytesPerSec, e.avgBytesPerSec);
        EXPECT_EQ(f.blockAlign, e.blockAlign);
        EXPECT_EQ(f.bitsPerSample, e.bitsPerSample);
        EXPECT_EQ(f.cbSize, e.cbSize);
        EXPECT_EQ(f.validBitsPerSample, e.validBitsPerSample);
        EXPECT_EQ(f.channelMask, e.channelMask);
        // Without the extensible form the sub-format stays PCM even for float, so there the tag
        // alone tells float from PCM.
        EXPECT_EQ(f.subFormat, e.subFormat);
        // Ties the two functions together: what the builder makes from these rows must also pass
        // the check.
        EXPECT_TRUE(IsValidWaveFormat(f));
    }
}

TEST(WaveFormat, ChecksRefuseWhatTheFormCannotHold)
{
    const WaveFormatDesc pcm = BuildWaveFormat(2, 2, 48000, 0, false);
    // Stereo 24-bit: 6 bytes a block and 288000 bytes per second, the values the extensible rows
    // start from.
    const WaveFormatDesc extensible = BuildWaveFormat(2, 3, 48000, 0, true);
    struct Case {
        const char* name;
        WaveFormatDesc format;
        bool valid;
    };
    // Takes the format by value, so each row edits its own copy and the two bases stay intact for
    // the rows after it.
    auto with = [](WaveFormatDesc f, auto change) {
        change(f);
        return f;
    };
    // Most rows spoil a valid base in one respect. The 12-bit row also sets 144000, which is 48000
    // × 2 × 12 / 8, so that its byte rate matches its bits. Limits are tried from both sides: 1024
    // extra bytes pass and 1025 fail. The byte rate must agree for PCM, but a value of 1 passes
    // under another tag or sub-format.
    const Case cases[] = {
        {"PCM, 3 channels", BuildWaveFormat(3, 2, 48000, 0, false), false},
        {"IEEE float, 3 channels", BuildWaveFormat(3, 5, 48000, 0, false), false},
        {"extensible, 3 channels", BuildWaveFormat(3, 2, 48000, 0, true), true},
        {"no channels", with(pcm, [](auto& f) { f.channels = 0; }), false},
        {"no rate", with(pcm, [](auto& f) { f.rate = 0; }), false},
        {"no bytes per second", with(pcm, [](auto& f) { f.avgBytesPerSec = 0; }), false},
        {"no block align", with(pcm, [](auto& f) { f.blockAlign = 0; }), false},
        {"extra part above 1024 bytes", with(extensible, [](auto& f) { f.cbSize = 1025; }), false},
        {"extensible, largest extra part", with(extensible, [](auto& f) { f.cbSize = 1024; }), true},
        {"PCM with an extra part", with(pcm, [](auto& f) { f.cbSize = 22; }), false},
        {"PCM, 12 bits", with(pcm, [](auto& f) { f.bitsPerSample = 12; f.avgBytesPerSec = 144000; }), false},
        {"PCM, bytes per second off by one", with(pcm, [](auto& f) { ++f.avgBytesPerSec; }), false},
        {"extensible, 21 extra bytes", with(extensible, [](auto& f) { f.cbSize = 21; }), false},
        {"extensible, no valid bits", with(extensible, [](auto& f) { f.validBitsPerSample = 0; }), false},
        {"extensible, 20 of 24 bits valid", with(extensible, [](auto& f) { f.validBitsPerSample = 20; }), true},
        {"extensible, more valid bits than bits", with(extensible, [](auto& f) { f.validBitsPerSample = 32; }), false},
        {"extensible PCM, bytes per second off", with(extensible, [](auto& f) { f.avgBytesPerSec -= 1; }), false},
        {"extensible, other sub-format, any bytes per second",
         with(extensible, [](auto& f) { f.subFormat = 0x55; f.avgBytesPerSec = 1; }), true},
        {"other tag", with(pcm, [](auto& f) { f.tag = 2; f.cbSize = 32; f.avgBytesPerSec = 1; }), true},
        // Bytes per second beyond 32 bits wrap in the record and no longer agree.
        {"extensible, rate too high for the record", BuildWaveFormat(65535, 4, 2000000000, 0, true), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidWaveFormat(c.format), c.valid) << c.name;
}

} // namespace
