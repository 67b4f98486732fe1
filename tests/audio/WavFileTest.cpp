// WAV reading and writing: fixtures written by a reference script, round trips through
// every written format, header layouts byte by byte, and refusals of damaged files.
#include "audio/WavFile.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Checks two WAV implementations against each other and against fixed bytes. CWavFile reads
// samples scaled to float, or 8- and 16-bit ones as integers, and writes mono or stereo files;
// CMmioWaveFile moves raw blocks that a WaveSampleBuffer has encoded in the layout of a
// WaveFormat. Read tests compare with text values stored beside the fixtures, while write tests
// load the finished file whole and pick header fields out with U32At and U16At, so a matching
// mistake in writer and reader cannot hide. Files of the chunked writer are also read back through
// CWavFile. Sizes in the headers are final after Finish or Close, so the tests call these before
// they look at the bytes.
std::string Fixture(const std::string& name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

// Frames of the reference values the fixture script wrote beside a WAV file.
std::vector<std::vector<double>> ExpectedFrames(const std::string& name)
{
    // A missing file gives no lines and so an empty result, not an error; a caller has to check
    // for that. Each line is one frame with one value per channel.
    std::ifstream in(Fixture(name));
    std::vector<std::vector<double>> frames;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream values(line);
        std::vector<double> frame;
        double v;
        while (values >> v) frame.push_back(v);
        frames.push_back(frame);
    }
    return frames;
}

// Reads a little-endian field whatever the byte order of the host. The index is not checked, so
// the string must hold at least at + 4 bytes.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // The cast to unsigned char comes first because a plain char of 0x80 or more may be negative
    // and would set the higher bits too. The bytes 80 BB 00 00 give 0x80 + (0xBB << 8) = 48000.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}
std::uint16_t U16At(const std::string& bytes, std::size_t at)
{
    // Both bytes are promoted to int before the shift and the or, hence the cast back to 16 bits.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

TEST(WavRead, ScriptWrittenFilesGiveTheScaledValues)
{
    struct Case {
        const char* wav;
        const char* values;
        int channels, bits, rate;
        bool isFloat;
    };
    const Case cases[] = {
        {"pcm16_stereo.wav", "pcm16_stereo.txt", 2, 16, 44100, false},
        {"pcm24_mono.wav", "pcm24_mono.txt", 1, 24, 96000, false},
        {"pcm32_stereo.wav", "pcm32_stereo.txt", 2, 32, 48000, false},
        {"pcm8_mono.wav", "pcm8_mono.txt", 1, 8, 8000, false},
        {"float32_stereo.wav", "float32_stereo.txt", 2, 32, 22050, true},
        {"ext_float_3ch.wav", "ext_float_3ch.txt", 3, 32, 48000, true},
        {"fmt16_odd_list.wav", "fmt16_odd_list.txt", 1, 16, 32000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wav);
        RecordingMessages messages;
        const auto expected = ExpectedFrames(c.values);
        // Without this a lost text file would show up as a wrong frame count of the WAV file
        // instead of as missing reference values.
        ASSERT_FALSE(expected.empty());
        CWavFile wav;
        ASSERT_EQ(wav.OpenRead(Fixture(c.wav)), kWavOk) << wav.ErrorText();
        EXPECT_EQ(wav.GetChannels(), c.channels);
        EXPECT_EQ(wav.GetBitsPerSample(), c.bits);
        EXPECT_EQ(wav.GetSampleRate(), c.rate);
        EXPECT_EQ(wav.IsFloat(), c.isFloat);
        // Comparing the count first keeps the loop below within the file's samples, and it ties
        // one text line to one frame.
        ASSERT_EQ(wav.GetFrameCount(), static_cast<std::int64_t>(expected.size()));
        for (std::size_t f = 0; f < expected.size(); ++f) {
            ASSERT_EQ(expected[f].size(), static_cast<std::size_t>(c.channels));
            for (int ch = 0; ch < c.channels; ++ch) {
                // A read that reports success but stores nothing leaves 99 here and fails the
                // comparison.
                float x = 99;
                // Successive calls walk through the interleaved samples, channel by channel within
                // a frame, so the loops must run in this order.
                ASSERT_EQ(wav.ReadSample(x), kWavOk);
                EXPECT_FLOAT_EQ(x, static_cast<float>(expected[f][ch])) << "frame " << f << " channel " << ch;
            }
        }
        float beyond;
        // Running off the end of an open file is kWavFileError; a read in the wrong mode or on a
        // closed file is kWavInvalid.
        EXPECT_EQ(wav.ReadSample(beyond), kWavFileError);

        // The bulk read of one channel from a chosen frame gives the same values.
        const int channel = c.channels - 1;
        // Taking the last channel and a start other than 0 lets a wrong channel or frame offset
        // show in the values. The subtraction below needs fixtures of at least three frames.
        const std::int64_t start = 3;
        // The reader stands at the end after the failed read above, so this also shows that a seek
        // makes it usable again.
        ASSERT_EQ(wav.SeekFrame(start), kWavOk);
        std::vector<float> column(expected.size() - start);
        ASSERT_EQ(wav.ReadChannel(column.data(), static_cast<std::int64_t>(column.size()), channel), kWavOk);
        for (std::size_t i = 0; i < column.size(); ++i)
            EXPECT_FLOAT_EQ(column[i], static_cast<float>(expected[start + i][channel])) << "frame " << start + i;
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(wav.CloseFile(), kWavOk);
    }
}

TEST(WavRead, SixteenBitValuesAsIntegersAndStereoPairs)
{
    const auto expected = ExpectedFrames("pcm16_stereo.txt");
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(Fixture("pcm16_stereo.wav")), kWavOk);
    std::int16_t left, right;
    ASSERT_EQ(wav.ReadStereoSampleInt16(left, right), kWavOk);
    // The first frame holds both ends of the 16-bit range, which must arrive unscaled and with
    // their signs.
    EXPECT_EQ(left, 32767);
    EXPECT_EQ(right, -32768);
    float l, r;
    // One frame has been read already, so a seek relative to the current position would land on
    // frame 6 and not on 5.
    ASSERT_EQ(wav.SeekFrame(5), kWavOk);
    ASSERT_EQ(wav.ReadStereoSample(l, r), kWavOk);
    EXPECT_FLOAT_EQ(l, static_cast<float>(expected[5][0]));
    EXPECT_FLOAT_EQ(r, static_cast<float>(expected[5][1]));
    // The last frame can be reached; one past it cannot.
    EXPECT_EQ(wav.SeekFrame(39), kWavOk);
    // The fixture has 40 frames, numbered 0 to 39.
    EXPECT_EQ(wav.SeekFrame(40), kWavInvalid);
    EXPECT_EQ(wav.SeekFrame(-1), kWavInvalid);

    // 8-bit samples as 16-bit integers: 255 -> 127 * 256, 0 -> -128 * 256.
    CWavFile bytes;
    ASSERT_EQ(bytes.OpenRead(Fixture("pcm8_mono.wav")), kWavOk);
    std::int16_t a, b;
    ASSERT_EQ(bytes.ReadSampleInt16(a), kWavOk);
    ASSERT_EQ(bytes.ReadSampleInt16(b), kWavOk);
    EXPECT_EQ(a, 127 * 256);
    EXPECT_EQ(b, -128 * 256);
    EXPECT_EQ(bytes.ReadStereoSample(l, r), kWavInvalid);  // a mono file has no pairs

    // Only 8- and 16-bit files read as integers.
    CWavFile wide;
    // The open succeeds, since 24-bit files are supported for float reads; the refusal comes from
    // the integer read.
    ASSERT_EQ(wide.OpenRead(Fixture("pcm24_mono.wav")), kWavOk);
    EXPECT_EQ(wide.ReadSampleInt16(a), kWavInvalid);
}

TEST(WavRead, DamagedAndUnsupportedFilesAreRefused)
{
    struct Case {
        const char* file;
        // Formats that are well formed but not supported, and a file without a data chunk, are
        // told to the user; the other cases fail with just the code and the error text.
        const char* message;  // the message box shown, or null
    };
    const Case cases[] = {
        {"ext_unknown_subformat.wav", kWavOnlyPcmFloat},
        {"adpcm.wav", kWavOnlyPcmFloat},
        {"bits12.wav", kWavOnlySampleSizes},
        {"no_data.wav", kWavNoDataTag},
        {"zero_channels.wav", nullptr},
        {"fmt_size_20.wav", nullptr},
        {"does_not_exist.wav", nullptr},
        {"make_wav_fixtures.py", nullptr},  // not a RIFF file at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each file, so the count of boxes checked below belongs to this open alone.
        RecordingMessages messages;
        CWavFile wav;
        EXPECT_EQ(wav.OpenRead(Fixture(c.file)), kWavFileError);
        EXPECT_FALSE(wav.ErrorText().empty());
        // A refused open leaves the object closed, which is why the read at the end of the loop
        // gives kWavInvalid and not kWavFileError.
        EXPECT_EQ(wav.GetMode(), CWavFile::kClosed);
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0], c.message);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        float x;
        EXPECT_EQ(wav.ReadSample(x), kWavInvalid);
    }
    CWavFile wav;
    EXPECT_EQ(wav.OpenRead(""), kWavInvalid);
}

TEST(WavRead, DataPromisedBeyondTheFileEndIsCutToWhatIsThere)
{
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(Fixture("data_cut_short.wav")), kWavOk);
    // The count comes from the bytes present, not from the size in the header, so a buffer sized
    // by it can be filled completely.
    EXPECT_EQ(wav.GetFrameCount(), 8);
    std::vector<float> samples(8);
    ASSERT_EQ(wav.ReadChannel(samples.data(), 8, 0), kWavOk);
    for (float x : samples) EXPECT_FLOAT_EQ(x, 1000.0f / 32768.0f);
}

// Every truncation and every single damaged byte of a valid file is refused or read within
// the file's bounds; under the address sanitizer this also proves no read goes astray.
TEST(WavRead, TruncatedAndCorruptedImagesNeverReadOutOfBounds)
{
    // The three images differ in their header: 16-bit stereo, an extensible format with three
    // channels, and one with a LIST chunk of odd size.
    for (const char* name : {"pcm16_stereo.wav", "ext_float_3ch.wav", "fmt16_odd_list.wav"}) {
        SCOPED_TRACE(name);
        const std::string good = ReadWholeFile(Fixture(name));
        // Takes the message boxes that damaged headers raise; how many there are is not checked.
        RecordingMessages messages;
        // An ASSERT inside the lambda leaves just the lambda, so the loops go on with the next
        // image after a failure.
        auto tryRead = [](const std::string& image) {
            CWavFile wav;
            // A refusal is a good outcome; the checks below apply to images the reader accepts.
            if (wav.OpenReadBuffer(image.data(), image.size()) != kWavOk) return;
            const std::int64_t frames = wav.GetFrameCount();
            const std::int64_t frameBytes = wav.Format().BlockAlign;
            // A block size of 0 would make the product below 0 and let any frame count pass.
            ASSERT_GT(frameBytes, 0);
            // Checked before the vector is made, so a damaged size field cannot ask for a huge
            // allocation. An accepted image with 0 frames passes too, and its read of 0 values
            // must still return kWavOk.
            ASSERT_LE(frames * frameBytes, static_cast<std::int64_t>(image.size()));
            std::vector<float> column(static_cast<std::size_t>(frames));
            EXPECT_EQ(wav.ReadChannel(column.data(), frames, wav.GetChannels() - 1), kWavOk);
        };
        // Starts with the empty image and stops one byte short of the whole file.
        for (std::size_t length = 0; length < good.size(); ++length) tryRead(good.substr(0, length));
        for (std::size_t at = 0; at < good.size(); ++at) {
            // Zero, one, the largest signed byte and all bits set: in a size or count field they
            // make values that are too small, huge or negative.
            for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
                // A fresh copy each time keeps the damage to a single byte.
                std::string bad = good;
                bad[at] = static_cast<char>(value);
                tryRead(bad);
            }
        }
    }
}

TEST(WavWrite, SixteenBitStereoHeaderAndSizes)
{
    TempFolder folder;
    const std::string file = (folder / "out.wav").string();
    const int n = 5;
    CWavFile wav;
    ASSERT_EQ(wav.CreatePcm(file, 48000, 16, 2), kWavOk);
    // Left and right differ in every frame, so swapped channels would show: frame 0 is 0 and -1,
    // frame 3 is 3000 and -3001.
    for (int i = 0; i < n; ++i) ASSERT_EQ(wav.WriteStereoSample(1000 * i, -1000 * i - 1), kWavOk);
    ASSERT_EQ(wav.Finish(), kWavOk);

    const std::string bytes = ReadWholeFile(file);
    // 12 bytes of RIFF header, 8 + 18 of the fmt chunk and 8 of the data header make 46; five
    // stereo frames of 4 bytes bring the file to 66.
    ASSERT_EQ(bytes.size(), 46u + 4 * n);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 66 - 8 = 58 = 38 + 20.
    EXPECT_EQ(U32At(bytes, 4), 38u + 4 * n);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // This writer uses the 18-byte fmt chunk with the extra size field even for plain PCM, whereas
    // CMmioWaveFile writes 16 bytes for it.
    EXPECT_EQ(U32At(bytes, 16), 18u);
    EXPECT_EQ(U16At(bytes, 20), 1);       // PCM
    EXPECT_EQ(U16At(bytes, 22), 2);       // channels
    EXPECT_EQ(U32At(bytes, 24), 48000u);  // rate
    EXPECT_EQ(U32At(bytes, 28), 192000u); // byte rate
    EXPECT_EQ(U16At(bytes, 32), 4);       // block align
    EXPECT_EQ(U16At(bytes, 34), 16);      // bits
    EXPECT_EQ(U16At(bytes, 36), 0);       // extra size
    EXPECT_EQ(bytes.substr(38, 4), "data");
    EXPECT_EQ(U32At(bytes, 42), 4u * n);
    // Offset 46 + 4 * 3 + 2 = 60 is the right sample of frame 3. The cast restores the sign that
    // the unsigned read dropped.
    EXPECT_EQ(static_cast<std::int16_t>(U16At(bytes, 46 + 4 * 3 + 2)), -3001);
}

TEST(WavWrite, EveryWrittenFormatReadsBack)
{
    struct Case {
        int bits;  // 0: float
        int channels;
    };
    TempFolder folder;
    // 1.75 lies beyond full scale and must come back unclipped. Both lists have an even length so
    // that they divide into stereo frames.
    const std::vector<float> floats = {0.5f, -0.25f, 1.0f, -1.0f, 0.0f, 1.75f};
    const std::vector<int> ints = {0, 1, -1, 127, -128, 32767, -32768, 1234};
    for (Case c : {Case{16, 1}, Case{16, 2}, Case{8, 1}, Case{8, 2}, Case{0, 1}, Case{0, 2}}) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " channels " << c.channels);
        // Each case writes the same name again, so creating a file over an existing one must work.
        const std::string file = (folder / "rt.wav").string();
        CWavFile out;
        const std::size_t count = c.bits ? ints.size() : floats.size();
        if (c.bits) {
            ASSERT_EQ(out.CreatePcm(file, 44100, c.bits, c.channels), kWavOk);
            for (std::size_t i = 0; i < count; ++i) {
                // 8-bit samples are unsigned bytes: the writer keeps the low byte.
                const int value = c.bits == 8 ? (ints[i] & 0xFF) : ints[i];
                ASSERT_EQ(out.WriteSample(value), kWavOk);
            }
            // A write of the wrong kind is refused and adds no data; the frame count checked after
            // reopening would otherwise be off.
            EXPECT_EQ(out.WriteFloat(0.5f), kWavInvalid);
        } else {
            ASSERT_EQ(out.CreateFloat(file, 44100, c.channels), kWavOk);
            for (float x : floats) ASSERT_EQ(out.WriteFloat(x), kWavOk);
            EXPECT_EQ(out.WriteSample(1), kWavInvalid);
        }
        ASSERT_EQ(out.Finish(), kWavOk);
        EXPECT_EQ(out.WriteSample(1), kWavInvalid);  // closed

        CWavFile in;
        ASSERT_EQ(in.OpenRead(file), kWavOk);
        EXPECT_EQ(in.GetChannels(), c.channels);
        EXPECT_EQ(in.GetBitsPerSample(), c.bits ? c.bits : 32);
        // The count is in frames, not samples: eight integers give 8 mono or 4 stereo frames, six
        // floats 6 or 3.
        EXPECT_EQ(in.GetFrameCount(), static_cast<std::int64_t>(count) / c.channels);
        for (std::size_t i = 0; i < count; ++i) {
            float x;
            ASSERT_EQ(in.ReadSample(x), kWavOk);
            // The reader's scale depends on the width. 16-bit samples span -1 to just below 1, but
            // 8-bit ones just -0.5 to just below 0.5: -1 is stored as 255 and reads as 255 / 256 -
            // 0.5 = 0.49609375, and 0 reads as -0.5.
            double expected;
            if (c.bits == 16) expected = ints[i] / 32768.0;
            else if (c.bits == 8) expected = (ints[i] & 0xFF) / 256.0 - 0.5;
            else expected = floats[i];
            EXPECT_FLOAT_EQ(x, static_cast<float>(expected)) << i;
        }
    }
}

TEST(WavWrite, RefusedArgumentsAndModes)
{
    TempFolder folder;
    const std::string file = (folder / "x.wav").string();
    CWavFile wav;
    // 24-bit files can be read but not written by this class, and the writer takes one or two
    // channels.
    EXPECT_EQ(wav.CreatePcm(file, 48000, 24, 1), kWavInvalid);
    EXPECT_EQ(wav.CreatePcm(file, 48000, 16, 3), kWavInvalid);
    EXPECT_EQ(wav.CreateFloat(file, 48000, 0), kWavInvalid);
    EXPECT_EQ(wav.OpenFile(file, 3), kWavInvalid);
    // Arguments are judged before the disk is touched, so a refused call must not leave an empty
    // file behind. The check has to stay ahead of the successful create below, which uses the same
    // name.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(wav.WriteFloat(0), kWavInvalid);
    // The arguments are valid here and the file system fails, hence the other code.
    EXPECT_EQ(wav.CreatePcm((folder / "missing" / "x.wav").string(), 48000, 16, 1), kWavFileError);

    // The same object is used on purpose: earlier refusals must not keep it from opening a file.
    ASSERT_EQ(wav.CreatePcm(file, 48000, 16, 1), kWavOk);
    float x;
    EXPECT_EQ(wav.ReadSample(x), kWavInvalid);  // open for writing
    EXPECT_EQ(wav.WriteStereoSample(1, 2), kWavInvalid);  // a mono file
    EXPECT_EQ(wav.CloseFile(), kWavOk);
    // Closed without Finish: the RIFF size is complete, the data size stays 0.
    const std::string bytes = ReadWholeFile(file);
    // The file is just the 46-byte header, and 46 - 8 = 38.
    EXPECT_EQ(U32At(bytes, 4), 38u);
    EXPECT_EQ(U32At(bytes, 42), 0u);
}

TEST(WavChunks, FindChunkAndFourCC)
{
    // A three-letter name is filled up with a space, 0x20, in the highest byte. The first letter
    // is the lowest byte, so the number written little-endian spells the name.
    EXPECT_EQ(MakeFourCC("fmt"), 0x20746D66u);
    EXPECT_EQ(MakeFourCC("data"), 0x61746164u);
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(Fixture("fmt16_odd_list.wav")), kWavOk);
    // The result is the chunk's size, and the position is left at its contents, which the
    // MatchBytes call right after relies on.
    EXPECT_EQ(wav.FindChunk("LIST"), 17u);
    EXPECT_TRUE(wav.MatchBytes("INFO", 4));
    // The LIST chunk has 17 bytes and therefore a pad byte; the search reaches the data chunk only
    // if it steps over that too. 20 bytes are ten frames of 16-bit mono.
    EXPECT_EQ(wav.FindChunk("data"), 20u);
    // A chunk that is not there gives 0.
    EXPECT_EQ(wav.FindChunk("cue "), 0u);
}

// ---------------------------------------------------------------------------------------
// The chunked writer of generator signals.

TEST(WaveFormatMakers, FieldsOfEachMaker)
{
    // The last argument is bytes per sample, not bits: 2 channels * 3 bytes = 6 per frame, and
    // 44100 * 6 = 264600 bytes per second.
    const WaveFormat pcm = MakePcmWaveFormat(2, 44100, 3);
    EXPECT_EQ(pcm.FormatTag, 1);
    EXPECT_EQ(pcm.BlockAlign, 6);
    EXPECT_EQ(pcm.ByteRate, 264600u);
    EXPECT_EQ(pcm.BitsPerSample, 24);
    EXPECT_EQ(pcm.ExtraSize, 0);

    const WaveFormat fl = MakeFloatWaveFormat(1, 48000);
    EXPECT_EQ(fl.FormatTag, 3);
    EXPECT_EQ(fl.BlockAlign, 4);
    EXPECT_EQ(fl.BitsPerSample, 32);

    // The extension's 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the
    // subformat. The mask 63 has its six lowest bits set, one for each channel.
    const WaveFormat ext = MakeExtensiblePcmWaveFormat(6, 48000, 3, 63);
    EXPECT_EQ(ext.FormatTag, 0xFFFE);
    EXPECT_EQ(ext.BlockAlign, 18);
    EXPECT_EQ(ext.ExtraSize, 22);
    EXPECT_EQ(ext.ValidBits, 24);
    EXPECT_EQ(ext.ChannelMask, 63u);
    EXPECT_EQ(std::memcmp(ext.SubFormat, kSubFormatPcm, 16), 0);

    const WaveFormat extf = MakeExtensibleFloatWaveFormat(6, 96000, 63);
    EXPECT_EQ(extf.BitsPerSample, 32);
    EXPECT_EQ(extf.BlockAlign, 24);
    EXPECT_EQ(extf.ValidBits, 32);
    EXPECT_EQ(std::memcmp(extf.SubFormat, kSubFormatIeeeFloat, 16), 0);

    WaveFormat withTail = MakeExtensiblePcmWaveFormat(2, 48000, 2, 3);
    // The extension stays filled in while the tag says plain PCM. The copy goes by the tag: the
    // mask of 3 is lost, yet ExtraSize stays 22 because it lies within the 18 bytes copied.
    withTail.FormatTag = kWaveFormatPcm;
    const WaveFormat copy = CopyWaveFormat(withTail);
    EXPECT_EQ(copy.ChannelMask, 0u);  // only 18 bytes of a plain format are copied
    EXPECT_EQ(copy.ExtraSize, 22);
    EXPECT_EQ(CopyWaveFormat(ext).ChannelMask, 63u);
}

TEST(WaveSampleBufferTest, SampleBytesByFormatCode)
{
    struct Case {
        // Codes 1 to 4 are integers of that many bytes, 8-bit ones unsigned around 128; code 5 is
        // a 32-bit float.
        int code;
        float x;
        // Lowest byte first. For code 2, 0.9999 * 32767 = 32763.7 rounds to 32764 = 0x7FFC; for
        // code 1, 0.5 * 128 + 128 = 192.
        std::vector<unsigned char> bytes;
        float back;  // what GetSample returns
    };
    const Case cases[] = {
        {1, 0.5f, {192}, 0.5f},
        {1, -0.5f, {64}, -0.5f},
        {1, 0.9999f, {255}, 127.0f / 128.0f},
        {2, 0.5f, {0x00, 0x40}, 16384.0f / 32767.0f},  // 16383.5 rounds away from zero
        {2, -0.5f, {0x00, 0xC0}, -16384.0f / 32767.0f},
        {2, 0.9999f, {0xFC, 0x7F}, 32764.0f / 32767.0f},
        {3, 0.5f, {0x00, 0x00, 0x40}, 0.5f},
        {3, -0.25f, {0x00, 0x00, 0xE0}, -0.25f},
        {4, 0.5f, {0x00, 0x00, 0x00, 0x40}, 0.5f},
        {4, -1.0f, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {5, -0.375f, {0x00, 0x00, 0xC0, 0xBE}, -0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " x " << c.x);
        WaveSampleBuffer buffer;
        const int bytes = WaveSampleBuffer::BytesPerSample(c.code);
        buffer.Allocate(static_cast<std::size_t>(bytes) * 3 * 2);
        buffer.SetLayout(3, 2, 48000, c.code);
        buffer.SetSample(c.x, 2, 1);  // the last sample of the block
        // Samples are interleaved, so channel 1 of frame 2 is sample 2 * 2 + 1 = 5, which for 16
        // bits starts at byte 10.
        const std::uint8_t* p = buffer.Data() + (2 * 2 + 1) * bytes;
        EXPECT_EQ(std::vector<unsigned char>(p, p + bytes), c.bytes);
        EXPECT_FLOAT_EQ(buffer.GetSample(2, 1), c.back);
        // The zero byte of an unsigned 8-bit sample is the bottom of the range, (0 - 128) / 128 =
        // -1; in the other codes it is silence.
        EXPECT_EQ(buffer.GetSample(0, 0), c.code == 1 ? -1.0f : 0.0f);  // untouched zero bytes
    }
    // Outside the layout nothing is written and 0 is read.
    WaveSampleBuffer buffer;
    // Exactly two frames of two 16-bit channels, with no room to spare.
    std::uint8_t block[8] = {};
    buffer.Attach(block, sizeof block);
    buffer.SetLayout(2, 2, 48000, 2);
    buffer.SetSample(0.5f, 2, 0);
    // Channel 2 of frame 0 would fall on channel 0 of frame 1, inside the block, so a test of the
    // byte offset alone would not stop it; each index must be checked against the layout.
    buffer.SetSample(0.5f, 0, 2);
    for (std::uint8_t b : block) EXPECT_EQ(b, 0);
    EXPECT_EQ(buffer.GetSample(5, 0), 0.0f);
    // 9 is no known sample code: a read gives 0 instead of decoding bytes.
    buffer.SetLayout(2, 2, 48000, 9);
    EXPECT_EQ(buffer.GetSample(0, 0), 0.0f);
}

TEST(MmioWaveFile, ChunkLayoutAndValuesOfEachFormat)
{
    struct Case {
        WaveFormat format;
        int code;
        // The fmt chunk is 16 bytes for plain PCM, 18 with the extra size field for float and 40
        // for the extensible formats. The data starts 40 bytes further on: 12 for RIFF, 8 for the
        // fmt header, 12 for the fact chunk and 8 for the data header.
        std::uint32_t fmtSize;
        std::size_t dataStart;
    };
    const Case cases[] = {
        {MakePcmWaveFormat(1, 48000, 2), 2, 16, 56},
        {MakePcmWaveFormat(2, 44100, 2), 2, 16, 56},
        {MakeFloatWaveFormat(2, 44100), 5, 18, 58},
        {MakeExtensiblePcmWaveFormat(2, 48000, 3, 0), 3, 40, 80},
        {MakeExtensiblePcmWaveFormat(6, 48000, 4, 63), 4, 40, 80},
        {MakeExtensibleFloatWaveFormat(6, 96000, 63), 5, 40, 80},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const int channels = c.format.Channels;
        SCOPED_TRACE(testing::Message() << "code " << c.code << " channels " << channels);
        const std::string file = (folder / "gen.wav").string();
        const int frames = 7;
        WaveSampleBuffer buffer;
        buffer.Allocate(static_cast<std::size_t>(frames) * c.format.BlockAlign);
        // The layout must describe the same channels and sample width as the format given to Open,
        // since Write takes the bytes as they are.
        buffer.SetLayout(frames, channels, static_cast<int>(c.format.SampleRate), c.code);
        // Values that every format holds exactly: multiples of 2^-8 below 1.
        auto value = [](int f, int ch) { return static_cast<float>((f * 37 + ch * 11) % 255 - 127) / 256.0f; };
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels; ++ch) buffer.SetSample(value(f, ch), f, ch);

        CMmioWaveFile out;
        ASSERT_EQ(out.Open(file, &c.format, CMmioWaveFile::kWrite), kMmioOk);
        std::uint32_t written = 0;
        ASSERT_EQ(out.Write(buffer.Data(), static_cast<std::uint32_t>(buffer.SizeBytes()), &written), kMmioOk);
        EXPECT_EQ(written, buffer.SizeBytes());
        ASSERT_EQ(out.Close(), kMmioOk);
        // The first Close ends the file, so a second one reports that nothing is open.
        EXPECT_EQ(out.Close(), kMmioNotInitialized);

        const std::string bytes = ReadWholeFile(file);
        const std::size_t dataBytes = buffer.SizeBytes();
        // The last term is the pad byte of odd data. The sizes in this table are even, so it adds
        // nothing here; the next test covers the odd case.
        ASSERT_EQ(bytes.size(), c.dataStart + dataBytes + (dataBytes & 1));
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32At(bytes, 16), c.fmtSize);
        const std::size_t n = c.fmtSize;
        EXPECT_EQ(bytes.substr(20 + n, 4), "fact");
        EXPECT_EQ(U32At(bytes, 24 + n), 4u);
        // Close sets the fact value to 0, not to the number of frames.
        EXPECT_EQ(U32At(bytes, 28 + n), 0u);
        EXPECT_EQ(bytes.substr(32 + n, 4), "data");
        EXPECT_EQ(U32At(bytes, 36 + n), dataBytes);

        // The import reader reads every one of them back.
        CWavFile in;
        ASSERT_EQ(in.OpenRead(file), kWavOk) << in.ErrorText();
        ASSERT_EQ(in.GetFrameCount(), frames);
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels; ++ch) {
                float x;
                ASSERT_EQ(in.ReadSample(x), kWavOk);
                // The 24-bit divisor 2147483392 is 256 * (2^23 - 1): the writer scales by 2^23 and
                // the reader divides by the largest 24-bit value, so 0.5 is stored as 4194304 and
                // comes back as 4194304 / 8388607, a little above 0.5.
                const double v = value(f, ch);
                // 16-bit: the writer scales by 32767, the reader by 32768.
                const double expected = c.code == 2 ? std::round(v * 32767.0) / 32768.0
                                      : c.code == 3 ? v * 2147483648.0 / 2147483392.0
                                                    : v;
                EXPECT_FLOAT_EQ(x, static_cast<float>(expected)) << f << "," << ch;
            }

        // And so does the chunked reader, byte for byte.
        CMmioWaveFile again;
        // Reading needs no format from the caller; it comes from the file.
        ASSERT_EQ(again.Open(file, nullptr, CMmioWaveFile::kRead), kMmioOk);
        EXPECT_EQ(again.Format().Channels, channels);
        EXPECT_EQ(again.Format().FormatTag, c.format.FormatTag);
        EXPECT_EQ(again.DataSize(), dataBytes);
        // Ten bytes more than the data, so the request below exceeds what is there: Read must stop
        // at the end of the data and report the true count.
        std::vector<std::uint8_t> data(dataBytes + 10);
        std::uint32_t got = 0;
        ASSERT_EQ(again.Read(data.data(), static_cast<std::uint32_t>(data.size()), &got), kMmioOk);
        ASSERT_EQ(got, dataBytes);
        EXPECT_EQ(std::memcmp(data.data(), buffer.Data(), dataBytes), 0);
        // The position counts bytes from the start of the data, not of the file, so one block
        // align leads to frame 1.
        ASSERT_EQ(again.SetPosition(static_cast<std::uint32_t>(c.format.BlockAlign)), kMmioOk);
        ASSERT_EQ(again.Read(data.data(), 1, &got), kMmioOk);
        EXPECT_EQ(data[0], buffer.Data()[c.format.BlockAlign]);
        EXPECT_EQ(again.SetPosition(static_cast<std::uint32_t>(dataBytes) + 1), kMmioInvalidArg);
    }
}

TEST(MmioWaveFile, OddDataIsPaddedAndFailuresAreCodes)
{
    TempFolder folder;
    const WaveFormat format = MakePcmWaveFormat(1, 8000, 1);
    const std::string file = (folder / "odd.wav").string();
    CMmioWaveFile out;
    std::uint32_t written = 0;
    const std::uint8_t three[3] = {1, 2, 3};
    // A writer that was never opened refuses to write or close, with a code of its own.
    EXPECT_EQ(out.Write(three, 3, &written), kMmioNotInitialized);
    EXPECT_EQ(out.Close(), kMmioNotInitialized);
    EXPECT_EQ(out.Open(file, nullptr, CMmioWaveFile::kWrite), kMmioInvalidArg);
    EXPECT_EQ(out.Open("", &format, CMmioWaveFile::kWrite), kMmioInvalidArg);
    EXPECT_EQ(out.Open((folder / "no" / "x.wav").string(), &format, CMmioWaveFile::kWrite), kMmioFail);
    EXPECT_EQ(out.Open(KELVO_FIXTURE_DIR "/make_wav_fixtures.py", nullptr, CMmioWaveFile::kRead), kMmioFail);
    // Failed opens leave the object closed, so it can be opened properly below.
    EXPECT_FALSE(out.IsOpen());

    ASSERT_EQ(out.Open(file, &format, CMmioWaveFile::kWrite), kMmioOk);
    // The refused write must not count: the data size checked later is 3 from the next call alone.
    EXPECT_EQ(out.Write(nullptr, 3, &written), kMmioInvalidArg);
    ASSERT_EQ(out.Write(three, 3, &written), kMmioOk);
    // While open, the 'fact' value marks the file as unfinished.
    ASSERT_EQ(out.Close(), kMmioOk);
    const std::string bytes = ReadWholeFile(file);
    // 56 bytes of headers, 3 of data and 1 of padding.
    ASSERT_EQ(bytes.size(), 56u + 4);
    // The data size leaves the pad byte out, but the RIFF size below includes it: 60 - 8 = 52.
    EXPECT_EQ(U32At(bytes, 52), 3u);
    EXPECT_EQ(bytes[59], '\0');
    EXPECT_EQ(U32At(bytes, 4), 52u);
}

TEST(MmioWaveFile, UnfinishedFileIsMarkedInTheFactChunk)
{
    TempFolder folder;
    const std::string file = (folder / "open.wav").string();
    const WaveFormat format = MakeFloatWaveFormat(2, 48000);
    CMmioWaveFile out;
    ASSERT_EQ(out.Open(file, &format, CMmioWaveFile::kWrite), kMmioOk);
    // Read while the writer still holds the file, so Open itself must have brought the headers to
    // the disk.
    const std::string whileOpen = ReadWholeFile(file);
    ASSERT_GE(whileOpen.size(), 58u);
    // With an 18-byte fmt chunk the fact chunk starts at 12 + 8 + 18 = 38, and its value follows 8
    // bytes later. Close replaces the mark even when no data was written.
    EXPECT_EQ(U32At(whileOpen, 46), 0xFFFFFFFFu);
    ASSERT_EQ(out.Close(), kMmioOk);
    EXPECT_EQ(U32At(ReadWholeFile(file), 46), 0u);
}
