// Generator signals saved as WAV files: block counts, the format chosen for each channel
// layout and sample size, switched-off channels, the jitter pattern, a sine's values, and
// every refusal with its message.
#include "audio/GeneratorSaveDlgModel.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "dsp/SignalGenerator.h"
#include "core/SampleBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What one Save call left behind. A refused preparation gives ok false and empty bytes; otherwise
// ok is the writer's answer and bytes the file read back whole, so the tests can check header
// fields at their raw offsets.
struct Saved {
    bool ok = false;
    std::string bytes;
};

// Prepares and writes `choice` on a fresh copy of the default generator record.
Saved Save(const GenSaveChoice& choice, const std::string& file, GeneratorSettings record = GeneratorSettings{},
           double sineFrequency = 1000)
{
    PreparedGenSignal signal;
    Saved saved;
    // A refusal ends here, before the file is touched. The record came in by value, so what the
    // preparation changes in it stays in this call; tests that look at those changes call
    // PrepareGeneratorSignal themselves.
    if (!PrepareGeneratorSignal(choice, sineFrequency, &record, &signal)) return saved;
    saved.ok = WriteGeneratorSignal(signal, file);
    saved.bytes = ReadWholeFile(file);
    return saved;
}

// Reads four bytes as a little-endian number, lowest byte first, as WAV headers store them. The
// string must hold at least at + 4 bytes, since nothing checks the range.
std::uint32_t U32At(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    // The step through unsigned char matters where char is signed: a byte of 0xFE would otherwise
    // widen to 0xFFFFFFFE and fill the higher bytes with ones.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Builds a choice with all six channels on and the level left at the default of GenSaveChoice;
// tests that need another level or a channel off change the result. The default of 0.1 minutes,
// six seconds, keeps the files small.
GenSaveChoice Choice(int type, int channelMode, int formatIndex, int rateIndex, double minutes = 0.1)
{
    GenSaveChoice c;
    c.Type = type;
    c.ChannelMode = channelMode;
    c.FormatIndex = formatIndex;
    c.RateIndex = rateIndex;
    c.Minutes = minutes;
    for (int k = 0; k < 6; ++k) c.Enabled[k] = true;
    return c;
}

}  // namespace

// The length is rounded up to whole blocks: 0.1 min at 44100 Hz is 264600 frames, or 129.2 blocks
// of 2048, so 130 blocks are written and the file holds 130 * 2048 = 266240 frames.
TEST(GeneratorSaveDlg, WholeBlocksOf2048FramesAreWritten)
{
    TempFolder folder;
    RecordingMessages messages;
    GenSaveChoice c = Choice(6, 1, 0, 5);  // sine, stereo, 16-bit, 44100 Hz, 0.1 min
    PreparedGenSignal signal;
    GeneratorSettings record;
    ASSERT_TRUE(PrepareGeneratorSignal(c, 1000, &record, &signal));
    EXPECT_EQ(signal.Frames, 264600);
    EXPECT_EQ(signal.Blocks, 130);
    const std::string file = (folder / "sig.wav").string();
    ASSERT_TRUE(WriteGeneratorSignal(signal, file));
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(file), kWavOk);
    EXPECT_EQ(wav.GetFrameCount(), 266240);
    EXPECT_EQ(wav.GetSampleRate(), 44100);
    EXPECT_TRUE(messages.shown.empty());
}

// Checks the header twice: as raw bytes, for the fields that tell the record kinds apart, and
// through CWavFile, to show that the reader understands what the writer chose.
TEST(GeneratorSaveDlg, FormatFollowsChannelsAndSampleSize)
{
    struct Case {
        int channelMode, formatIndex;
        std::uint32_t fmtSize;
        std::uint16_t tag;
        std::uint32_t mask;
        int channels, bits;
    };
    // The 40-byte record with tag 0xFFFE appears for six channels or for integer samples wider
    // than 16 bits. Stereo float keeps the 18-byte record with tag 3, and only the 5.1 rows have a
    // speaker mask: 63, one bit for each of six channels.
    const Case cases[] = {
        {2, 1, 40, 0xFFFE, 63, 6, 24},  // 5.1 24-bit
        {1, 1, 40, 0xFFFE, 0, 2, 24},   // stereo 24-bit
        {1, 0, 16, 1, 0, 2, 16},        // stereo 16-bit: the plain 16-byte record
        {0, 2, 40, 0xFFFE, 0, 1, 32},   // mono 32-bit integer
        {1, 3, 18, 3, 0, 2, 32},        // stereo float
        {2, 3, 40, 0xFFFE, 63, 6, 32},  // 5.1 float
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.channelMode << " format " << c.formatIndex);
        const std::string file = (folder / "f.wav").string();
        const Saved saved = Save(Choice(11, c.channelMode, c.formatIndex, 0), file);
        ASSERT_TRUE(saved.ok);
        // The fmt chunk comes right after the 12-byte RIFF header, so its size is at byte 16 and
        // its contents start at byte 20.
        EXPECT_EQ(U32At(saved.bytes, 16), c.fmtSize);
        // One 32-bit read covers two 16-bit fields: the format tag in the low half and the channel
        // count in the high half.
        EXPECT_EQ(U32At(saved.bytes, 20) & 0xFFFF, c.tag);
        EXPECT_EQ(U32At(saved.bytes, 20) >> 16, static_cast<std::uint32_t>(c.channels));
        // The mask lies 20 bytes into the record, which only the 40-byte form reaches. After a
        // shorter record, byte 40 already belongs to the next chunk.
        if (c.fmtSize == 40) {
            EXPECT_EQ(U32At(saved.bytes, 40), c.mask);
        }
        CWavFile wav;
        ASSERT_EQ(wav.OpenRead(file), kWavOk);
        EXPECT_EQ(wav.GetBitsPerSample(), c.bits);
        EXPECT_EQ(wav.IsFloat(), c.formatIndex == 3);
        EXPECT_EQ(wav.GetFrameCount(), 24 * 2048);  // 48000 frames at 8000 Hz: 24 blocks
    }
}

TEST(GeneratorSaveDlg, SineValuesAndASwitchedOffChannel)
{
    TempFolder folder;
    const std::string file = (folder / "s.wav").string();
    GenSaveChoice c = Choice(6, 1, 3, 6);  // sine, stereo float, 48000 Hz
    c.Enabled[1] = false;                  // FR off
    // The level is in decibels: 10^(-6.0206 / 20) = 0.5.
    c.LevelDb = -6.0206;                   // amplitude 0.5
    SetDitherEnabled(0);                   // exact values
    const Saved saved = Save(c, file);
    ASSERT_TRUE(saved.ok);
    CWavFile wav;
    ASSERT_EQ(wav.OpenRead(file), kWavOk);
    // At 48000 Hz a period of 1000 Hz is 48 frames, so 200 frames cover a little over four
    // periods, enough for a wrong frequency or starting phase to show.
    for (int n = 0; n < 200; ++n) {
        float left, right;
        ASSERT_EQ(wav.ReadStereoSample(left, right), kWavOk);
        EXPECT_NEAR(left, 0.5 * std::sin(2 * M_PI * 1000.0 * n / 48000.0), 1e-5) << n;
        // A switched-off channel stays in the file as exact zeros; the layout remains stereo.
        EXPECT_EQ(right, 0.0f) << n;
    }
}

TEST(GeneratorSaveDlg, JitterTestPatternIgnoresTheLevel)
{
    TempFolder folder;
    // Both levels are held to the same expected samples, so a level that scaled the pattern would
    // fail at -40 dB.
    for (double level : {0.0, -40.0}) {
        SCOPED_TRACE(level);
        const std::string file = (folder / "j.wav").string();
        GenSaveChoice c = Choice(11, 0, 0, 6);  // mono 16-bit at 48000 Hz
        c.LevelDb = level;
        c.Enabled[0] = false;  // mono writes its one channel whatever the box says
        ASSERT_TRUE(Save(c, file).ok);
        CWavFile wav;
        ASSERT_EQ(wav.OpenRead(file), kWavOk);
        // Each starts at the opposite end of the 16-bit range, so the first sample replaces both.
        int high = -32768, low = 32767;
        // Two blocks of 2048, to show that the sample count runs on across a block's end: 2048 is
        // not a multiple of 192, so a count restarted there would mark sample 2048, where none is
        // expected.
        for (int s = 0; s < 4096; ++s) {
            std::int16_t v;
            ASSERT_EQ(wav.ReadSampleInt16(v), kWavOk);
            // Bit 1 of the sample number gives the sign; every 192nd sample sets the low bit.
            const int expected = ((s & 2) ? 16384 : -16384) | (s % 192 == 0 ? 1 : 0);
            ASSERT_EQ(v, expected) << s;
            high = std::max<int>(high, v);
            low = std::min<int>(low, v);
        }
        // Multiples of 192 are multiples of 4, so the marked samples always fall on the
        // negative half: -16384 becomes -16383 and the positive peak stays 16384.
        EXPECT_EQ(high, 16384);
        EXPECT_EQ(low, -16384);
    }
}

// Runs the types that the sine and jitter tests leave out; 0 and 13 are missing because they are
// refused.
TEST(GeneratorSaveDlg, EveryTableTypeIsWrittenWithinTheClipLimit)
{
    ASSERT_TRUE(AllocGlobalBuffers());  // the noise builders' work buffer, as at start-up
    TempFolder folder;
    RecordingMessages messages;
    for (int type : {1, 2, 3, 4, 5, 7, 8, 9, 10, 12}) {
        SCOPED_TRACE(type);
        const std::string file = (folder / "t.wav").string();
        GenSaveChoice c = Choice(type, 0, 3, 6);  // mono float at 48000 Hz
        // Full level is the hardest case for the clip limit checked below.
        c.LevelDb = 0;
        ASSERT_TRUE(Save(c, file).ok);
        CWavFile wav;
        ASSERT_EQ(wav.OpenRead(file), kWavOk);
        std::vector<float> x(static_cast<std::size_t>(wav.GetFrameCount()));
        ASSERT_EQ(wav.ReadChannel(x.data(), wav.GetFrameCount(), 0), kWavOk);
        float peak = 0;
        double sum = 0;
        for (float v : x) {
            peak = std::max(peak, std::fabs(v));
            // Squares cannot cancel out as positive and negative samples would, so the sum stays 0
            // only for a silent file.
            sum += v * v;
        }
        EXPECT_LE(peak, 0.9999f);
        EXPECT_GT(sum, 0.0);  // not silent
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST(GeneratorSaveDlg, RefusalsShowTheirMessageAndWriteNothing)
{
    // The two frequencies are separate because both are checked: the white noise row is refused
    // for the dialog's 10000 Hz while the record's 1000 Hz would pass, and the sine rows are
    // refused for the record's. The limit itself is refused too: 4000 Hz at 8000 Hz.
    struct Case {
        GenSaveChoice choice;
        double dialogSine;
        float recordSine;
        const char* message;
    };
    GenSaveChoice bothOff = Choice(6, 1, 0, 5);
    // Channels 2 to 5 stay switched on, yet the choice is refused: stereo counts only its own two
    // boxes.
    bothOff.Enabled[0] = bothOff.Enabled[1] = false;
    const Case cases[] = {
        {Choice(1, 1, 0, 0), 10000, 1000, "Error: frequency > fs/2!"},  // white noise at 8000 Hz
        {Choice(0, 1, 0, 5), 1000, 1000, "Please define type of signal!"},
        {bothOff, 1000, 1000, "Error:all channels zero value!"},
        {Choice(6, 1, 0, 0), 1000, 4000, "Generator setup error: sine frequency < samplerate/2"},
        {Choice(9, 1, 0, 0), 1000, 5000, "Generator setup error: sine frequency < samplerate/2"},
        {Choice(10, 1, 0, 0), 1000, 4000, "Generator setup error: frequency < samplerate/2"},
        {Choice(7, 1, 0, 3), 1000, 1000, "Generator setup error: sine frequency < samplerate/2"},  // 13 kHz at 22050 Hz
        {Choice(13, 1, 0, 5), 1000, 1000, "Internal error: unimplemented generator type!"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh recorder for each case, so that exactly one message can be expected.
        RecordingMessages messages;
        GeneratorSettings record;
        record.SineFr = c.recordSine;
        const GeneratorSettings before = record;
        PreparedGenSignal signal;
        EXPECT_FALSE(PrepareGeneratorSignal(c.choice, c.dialogSine, &record, &signal));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        // The preparation puts the chosen rate into the record while it works, so a refusal has to
        // put the old one back as well.
        EXPECT_EQ(record.SampleRate, before.SampleRate);
    }
    // A file that cannot be created.
    RecordingMessages messages;
    // The preparation succeeds here; the refusal comes from WriteGeneratorSignal, because the
    // folder "missing" does not exist.
    const Saved saved = Save(Choice(6, 1, 0, 0), (folder / "missing" / "x.wav").string());
    EXPECT_FALSE(saved.ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kGenSaveCantCreate);

    // 100 minutes of mono float at 192000 Hz would be 4.6 GB, past what the sizes hold:
    // refused at once, nothing written.
    const std::string huge = (folder / "huge.wav").string();
    // 192000 frames * 6000 s * 4 bytes = 4,608,000,000 bytes, above the 4,294,967,295 that a
    // 32-bit size can hold.
    const Saved tooLong = Save(Choice(11, 0, 3, 9, 100), huge);
    EXPECT_FALSE(tooLong.ok);
    // The recorder still holds the message of the file that could not be created, so this refusal
    // is the second.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], kGenSaveCantCreate);
    EXPECT_FALSE(std::filesystem::exists(huge));
}

TEST(GeneratorSaveDlg, SineFrequencyUsedGoesBackToTheCopy)
{
    RecordingMessages messages;
    GeneratorSettings record;
    record.SineFr = 1000.5f;  // not a whole number: the nearest whole-cycle frequency is used
    // Differs from the 44100 Hz of the choice, so that a rate not put back would show.
    record.SampleRate = 48000;
    PreparedGenSignal signal;
    ASSERT_TRUE(PrepareGeneratorSignal(Choice(6, 1, 0, 5), 1000, &record, &signal));
    EXPECT_NE(record.SineFr, 1000.5f);
    // Frequencies with a whole number of cycles in the buffer lie 44100 / BufferLength apart, at
    // the rate of the choice and not of the record, so the nearest one is within that step.
    EXPECT_NEAR(record.SineFr, 1000.5f, 44100.0f / record.BufferLength);
    EXPECT_EQ(record.SampleRate, 48000);  // restored after the generation

    // With TwoSineType 2 the pair comes from the user fields, and the rounded frequency goes back
    // to them in the same way.
    record.TwoSineType = 2;
    record.SineFr1User = 100.25f;
    record.SineFr2User = 200.75f;
    ASSERT_TRUE(PrepareGeneratorSignal(Choice(7, 1, 0, 5), 1000, &record, &signal));
    EXPECT_NE(record.SineFr1User, 100.25f);
    EXPECT_NEAR(record.SineFr1User, 100.25f, 44100.0f / record.BufferLength);
}

TEST(GeneratorSaveDlg, InformationTextByType)
{
    GeneratorSettings r;
    r.PinkCutOff = 25;
    r.SineFr = 440;
    struct Case {
        int type, twoSine;
        const char* text;
    };
    // Leading spaces and line breaks are part of the text. TwoSineType matters only to type 7,
    // where it picks the pair shown; types 1 and 8 have nothing to tell.
    for (Case c : {Case{0, 0, " Please set signal type!"}, Case{4, 0, " Low Fr:25.00Hz"}, Case{6, 0, " F = 440.00Hz"},
                   Case{9, 0, " F = 440.00Hz"}, Case{10, 0, " F = 440.00Hz"},
                   Case{7, 0, " F1:13000.00\n F2:14000.00"}, Case{7, 1, " F1:250.00\n F2:8000.00"},
                   Case{7, 2, " F1:19000.00\n F2:20000.00"}, Case{12, 0, "Logarithmic sweep"}, Case{1, 0, ""},
                   Case{8, 0, ""}}) {
        r.TwoSineType = c.twoSine;
        EXPECT_EQ(GenSaveInfoText(c.type, r), c.text) << c.type;
    }
}

TEST(GeneratorSaveDlg, StartingChoiceAndEdits)
{
    GeneratorSettings r;
    r.SpectrumGenType = 8;
    r.BytesPerSample = 3;
    // Not a rate on offer, so the starting choice falls back to 44100 Hz. Three bytes per sample
    // likewise become format index 1, the 24-bit one.
    r.SampleRate = 12345;
    const GenSaveChoice c = InitialGenSaveChoice(r);
    EXPECT_EQ(c.Type, 8);
    EXPECT_EQ(c.FormatIndex, 1);
    EXPECT_EQ(GenSaveRateByIndex(c.RateIndex), 44100);
    EXPECT_EQ(c.ChannelMode, 1);
    EXPECT_TRUE(c.Enabled[0] && c.Enabled[1] && !c.Enabled[2]);
    EXPECT_EQ(c.LevelDb, -3);
    EXPECT_EQ(c.Minutes, 1);
    EXPECT_EQ(GenSaveRateItems().size(), 9u);
    EXPECT_EQ(GenSaveRateByIndex(GenSaveRateIndex(192000)), 192000);

    bool boxes[6];
    // Mono enables none of the boxes, since its one channel is written whatever they say; stereo
    // enables the first two.
    GenSaveChannelBoxes(0, boxes);
    EXPECT_FALSE(boxes[0] || boxes[1]);
    GenSaveChannelBoxes(1, boxes);
    EXPECT_TRUE(boxes[0] && boxes[1] && !boxes[2] && !boxes[5]);
    GenSaveChannelBoxes(2, boxes);
    EXPECT_TRUE(boxes[2] && boxes[5]);

    GenSaveChoice edited;
    std::string message;
    // Returns 0 when both texts are accepted, otherwise the id of the edit at fault, with the
    // message to show. The level may not exceed 0, so "1" fails; 0.05 minutes is below the least
    // of 0.1.
    EXPECT_EQ(ReadGenSaveEdits("-10", "2.5", &edited, &message), 0);
    EXPECT_EQ(edited.LevelDb, -10);
    EXPECT_EQ(edited.Minutes, 2.5);
    EXPECT_EQ(ReadGenSaveEdits("1", "2.5", &edited, &message), kGenSaveLevelEdit);
    EXPECT_EQ(message, "Please enter a number between -100 and 0.");
    EXPECT_EQ(ReadGenSaveEdits("-10", "0.05", &edited, &message), kGenSaveMinutesEdit);
    EXPECT_EQ(message, "Please enter a number between 0.1 and 100.");
    EXPECT_EQ(edited.LevelDb, -10);
}
