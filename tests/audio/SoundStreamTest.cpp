// tests/audio/SoundStreamTest.cpp — the stream classes without a server: the sample
// conversions between every pair of formats (saturating, sign-extending), the channel
// layout of a conversion record, and the refusals of an open with bad parameters.
#include "audio/SoundStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A stream record to convert with, and nothing else.
class Converter : public CSoundApi {
public:
    // These answers are fixed and empty, so a test that uses a Converter asks no sound server or
    // device for anything; the conversion works from the fields the helpers below fill in.
    int GetApiType() const override { return 0; }
    unsigned GetDeviceCount() override { return 0; }
    SoundDeviceInfo GetDeviceInfo(unsigned) override { return {}; }
    void StartStream() override {}
    void StopStream() override {}
    void AbortStream() override {}
    long GetStreamLatency() override { return 0; }

    // Converts one sample between formats.
    std::vector<unsigned char> One(unsigned long from, unsigned long to, const std::vector<unsigned char>& in)
    {
        // The length is set on the stream because the call to ConvertSamples passes no frame
        // count.
        stream_.bufferSize = 1;
        SoundConvertInfo info;
        info.channels = 1;
        info.inJump = info.outJump = 1;
        info.inFormat = from;
        info.outFormat = to;
        info.inOffset = {0};
        info.outOffset = {0};
        // The filler makes a byte that the conversion leaves unwritten show up: no expected output
        // in the table below contains 0xEE.
        std::vector<unsigned char> out(GetFormatBytes(to), 0xEE);
        ConvertSamples(reinterpret_cast<char*>(out.data()), reinterpret_cast<const char*>(in.data()), info);
        return out;
    }
    void Layout(unsigned frames, unsigned channels, unsigned first)
    {
        // The user side is interleaved and the device side is not, so SetConversionInfo has to
        // derive different jumps and offsets for the two. Both sides use the same format, which
        // leaves only the channel order to change.
        stream_.bufferSize = frames;
        stream_.userFormat = kSoundFloat32;
        stream_.userInterleaved = true;
        stream_.nUserChannels[0] = stream_.nDeviceChannels[0] = channels;
        stream_.deviceFormat[0] = kSoundFloat32;
        stream_.deviceInterleaved[0] = false;
        SetConversionInfo(0, first);
    }
};

// Gives the value's bytes in the machine's own order. The three-byte samples in the table are
// spelled out by hand, lowest byte first, as no built-in type has that size.
template <class T> std::vector<unsigned char> B(T v)
{
    std::vector<unsigned char> b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

TEST(SoundStream, ConvertsBetweenFormatsTruncatingAndSaturating)
{
    struct Case { unsigned long from, to; std::vector<unsigned char> in, out; const char* what; };
    // In range, -1.0 becomes the negated maximum, -2147483647; only a value beyond full scale
    // reaches INT32_MIN. Narrowing an integer shifts it and so rounds down: -0x12345678 without
    // its low 24 bits is -0x13, not -0x12. The int16 sources pin two different scales: to float32,
    // -32768 gives exactly -1.0, while to float64 the divisor is 32767.5, so 32767 stays just
    // below 1.
    const Case cases[] = {
        {kSoundFloat32, kSoundSInt32, B(1.0f), B<std::int32_t>(2147483647), "+1.0 to int32"},
        {kSoundFloat32, kSoundSInt32, B(-1.0f), B<std::int32_t>(-2147483647), "-1.0 to int32"},
        {kSoundFloat32, kSoundSInt32, B(2.0f), B<std::int32_t>(2147483647), "over full scale saturates"},
        {kSoundFloat32, kSoundSInt32, B(-2.0f), B<std::int32_t>(INT32_MIN), "under full scale saturates"},
        {kSoundFloat32, kSoundSInt16, B(0.5f), B<std::int16_t>(16383), "truncates 16383.5"},
        {kSoundFloat32, kSoundSInt16, B(-1.5f), B<std::int16_t>(-32768), "saturates int16"},
        {kSoundFloat32, kSoundSInt24, B(1.0f), {0xFF, 0xFF, 0x7F}, "+1.0 to int24"},
        {kSoundFloat32, kSoundSInt24, B(-1.0f), {0x01, 0x00, 0x80}, "-1.0 to int24"},
        {kSoundFloat32, kSoundSInt8, B(-2.0f), B<std::int8_t>(-128), "saturates int8"},
        {kSoundSInt16, kSoundFloat32, B<std::int16_t>(-32768), B(-1.0f), "int16 times 2^-15"},
        {kSoundSInt24, kSoundFloat32, {0x00, 0x00, 0x80}, B(-1.0f), "int24 sign from bit 23"},
        {kSoundSInt24, kSoundFloat32, {0xFF, 0xFF, 0xFF}, B(-1.0f / 8388608.0f), "int24 minus one step"},
        {kSoundSInt24, kSoundSInt32, {0x00, 0x00, 0x80}, B<std::int32_t>(INT32_MIN), "int24 shifted up"},
        {kSoundSInt32, kSoundSInt16, B<std::int32_t>(0x12345678), B<std::int16_t>(0x1234), "high 16 bits"},
        {kSoundSInt32, kSoundSInt8, B<std::int32_t>(-0x12345678), B<std::int8_t>(-0x13), "high byte"},
        {kSoundSInt32, kSoundSInt24, B<std::int32_t>(0x12345678), {0x56, 0x34, 0x12}, "int32 shifted down"},
        {kSoundSInt8, kSoundSInt16, B<std::int8_t>(-128), B<std::int16_t>(-32768), "int8 shifted up"},
        {kSoundSInt16, kSoundFloat64, B<std::int16_t>(32767), B(32767.0 / 32767.5), "int16 over 32767.5"},
        {kSoundFloat64, kSoundFloat32, B(0.25), B(0.25f), "double to float"},
    };
    Converter c;
    // The bytes must match exactly, floating-point results included, so even a last-bit change in
    // a scale factor fails here.
    for (const Case& k : cases) EXPECT_EQ(c.One(k.from, k.to, k.in), k.out) << k.what;
}

TEST(SoundStream, InterleavedUserBufferBecomesOneSlicePerChannel)
{
    Converter c;
    c.Layout(4, 2, 0);
    const SoundConvertInfo& info = c.Stream().convertInfo[0];
    // Offsets count samples, not bytes. Interleaved, channel 1 starts one sample in; as slices, it
    // starts after the 4 frames of channel 0.
    EXPECT_EQ(info.inOffset, (std::vector<int>{0, 1}));
    EXPECT_EQ(info.outOffset, (std::vector<int>{0, 4}));
    // Channel 0 holds 0 to 3 and channel 1 holds 10 to 13, so a swapped or shifted channel is
    // visible, and a sample never written stays -1.
    std::vector<float> user{0, 10, 1, 11, 2, 12, 3, 13}, device(8, -1);
    c.ConvertSamples(reinterpret_cast<char*>(device.data()), reinterpret_cast<const char*>(user.data()), info);
    EXPECT_EQ(device, (std::vector<float>{0, 1, 2, 3, 10, 11, 12, 13}));
    c.Layout(4, 2, 1); // a first channel moves the device side by whole slices
    // With first channel 1 and 4 frames, each offset grows by 1 * 4: 0 becomes 4 and 4 becomes 8.
    EXPECT_EQ(c.Stream().convertInfo[0].outOffset, (std::vector<int>{4, 8}));
}

TEST(SoundStream, FormatsWithoutASizeHaveNone)
{
    // Size 0 marks a format as unknown; 3 is also the format that the open test below expects to
    // be refused.
    for (unsigned long f : {0ul, 3ul, 64ul}) EXPECT_EQ(CSoundApi::GetFormatBytes(f), 0u) << f;
    EXPECT_EQ(CSoundApi::GetFormatBytes(kSoundSInt24), 3u);
    EXPECT_EQ(CSoundApi::GetFormatBytes(kSoundFloat64), 8u);
}

TEST(SoundStream, OpenRefusesBadParametersWithTheirTexts)
{
    // All rows share this one stream object, so each refusal must leave it closed for the next row
    // and for the time check at the end.
    CSoundAsio& s = GetSoundAsio();
    SoundStreamParameters none{0, 0, 0}, two{0, 2, 0}, far{99, 2, 0};
    unsigned frames = 512;
    struct Case { const SoundStreamParameters* out; const SoundStreamParameters* in; unsigned long format; const char* text; };
    // Each row has one fault, so the text shows which check refused it. The channel and format
    // rows name device 0; where no device is present, they get their texts only if those checks
    // come before the device check.
    const Case cases[] = {
        {&none, &two, kSoundFloat32, "Number of output channels undefined!"},
        {&two, &none, kSoundFloat32, "Number of input channels undefined!"},
        {nullptr, nullptr, kSoundFloat32, "I/O parameters undefined!"},
        {&two, &two, 3, "Undefined wave format!"},
        {&far, nullptr, kSoundFloat32, "Requested output device is invalid."},
        {nullptr, &far, kSoundFloat32, "Requested input device is invalid."},
    };
    for (const Case& c : cases) {
        try {
            // Returning normally is the failure here; an exception of another type is not caught
            // and fails the test as well.
            s.OpenStream(c.out, c.in, c.format, 48000, &frames, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no refusal for " << c.text;
        } catch (const CSoundErrorEx& e) {
            EXPECT_EQ(e.GetMessage(), c.text);
            EXPECT_EQ(e.GetType(), CSoundErrorEx::kInvalidParameter);
        }
        EXPECT_FALSE(s.IsStreamOpen());
    }
    // Relies on the refused opens above having left the stream closed.
    try {
        s.GetStreamTime();
        ADD_FAILURE() << "a closed stream has no time";
    } catch (const CSoundErrorEx& e) {
        EXPECT_STREQ(e.what(), "A sound stream is not open!");
    }
}

} // namespace
