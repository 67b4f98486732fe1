// audio/GeneratorSaveDlgModel.cpp
#include "audio/GeneratorSaveDlgModel.h"

#include "audio/SetupDlgModel.h"
#include "core/SampleBuffers.h"
#include "dsp/Multitone.h"
#include "dsp/Random.h"
#include "dsp/SignalGenerator.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the dialog's choices into a finished signal and writes it as a WAV file. The position of
// an entry in a list is the value kept in GenSaveChoice and the one the switches test, so lists
// and cases must keep the same order. PrepareGeneratorSignal validates, renders a table for the
// types that repeat one, and picks the wave format; WriteGeneratorSignal then repeats that table,
// or makes the samples one by one, block after block. Preparing borrows the caller's settings
// record, changing its rate and, for the multitone, its output buffer, and puts both back before
// it returns.
constexpr int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
constexpr int kRateCount = 10;

const char* const kTooHighSine = "Generator setup error: sine frequency < samplerate/2";
const char* const kTooHighTriangle = "Generator setup error: frequency < samplerate/2";

// The tone pair of a two-sine type and its ratio.
void TwoSinePair(const GeneratorSettings& r, float* f1, float* f2, float* ratio)
{
    // A type other than 1 or 2 falls to the 13 and 14 kHz pair at ratio 1.
    if (r.TwoSineType == 2) {
        *f1 = r.SineFr1User;
        *f2 = r.SineFr2User;
        *ratio = r.TwoSineRatioUser;
    } else if (r.TwoSineType == 1) {
        *f1 = 250;
        *f2 = 8000;
        *ratio = 4;
    } else {
        *f1 = 13000;
        *f2 = 14000;
        *ratio = 1;
    }
}

}  // namespace

std::vector<std::string> GenSaveTypeItems()
{
    return {"External", "White noise", "Pink noise", "PN white", "PN pink", "PN speech", "Sine",
            "Two Sine", "Multitone", "Square", "Triangle", "Jitter test", "Log. sweep"};
}
std::vector<std::string> GenSaveChannelItems() { return {"Mono", "Stereo", "5.1"}; }
std::vector<std::string> GenSaveFormatItems() { return {"16 bit PCM", "24 bit PCM", "32 bit PCM", "32 bit FLOAT"}; }
std::vector<std::string> GenSaveRateItems()
{
    std::vector<std::string> items;
    // Stops before the last entry: 192000 is known to the index functions but not offered in the
    // list.
    for (int i = 0; i < kRateCount - 1; ++i) items.push_back(std::to_string(kRates[i]));
    return items;
}
int GenSaveRateByIndex(int index) { return index >= 0 && index < kRateCount ? kRates[index] : 44100; }
int GenSaveRateIndex(int rate)
{
    for (int i = 0; i < kRateCount; ++i)
        if (kRates[i] == rate) return i;
    // Index 5 is 44100, the same fallback as in GenSaveRateByIndex.
    return 5;
}

GenSaveChoice InitialGenSaveChoice(const GeneratorSettings& r)
{
    GenSaveChoice c;
    c.Type = r.SpectrumGenType >= 0 && r.SpectrumGenType <= 12 ? r.SpectrumGenType : -1;
    // Values 2 to 5 become indices 0 to 3. The value 5 selects float, as in kCodes below, although
    // a float sample takes 4 bytes.
    const int format = r.BytesPerSample - 2;
    c.FormatIndex = format >= 0 && format <= 3 ? format : -1;
    c.RateIndex = GenSaveRateIndex(r.SampleRate);
    return c;
}

std::string GenSaveInfoText(int type, const GeneratorSettings& r)
{
    char text[128];
    switch (type) {
    case 0: return " Please set signal type!";
    case 4: std::snprintf(text, sizeof text, " Low Fr:%.2fHz", static_cast<double>(r.PinkCutOff)); return text;
    case 6:
    case 9:
    case 10: std::snprintf(text, sizeof text, " F = %.2fHz", static_cast<double>(r.SineFr)); return text;
    case 7: {
        float f1, f2, ratio;
        TwoSinePair(r, &f1, &f2, &ratio);
        std::snprintf(text, sizeof text, " F1:%.2f\n F2:%.2f", static_cast<double>(f1), static_cast<double>(f2));
        return text;
    }
    case 12: return "Logarithmic sweep";
    default: return "";
    }
}

int GenSaveChannelCount(int channelMode) { return channelMode == 0 ? 1 : channelMode == 2 ? 6 : 2; }

void GenSaveChannelBoxes(int channelMode, bool enabled[6])
{
    // Mono enables no box, as its one channel is always on; stereo enables the first two and 5.1
    // all six.
    for (int k = 0; k < 6; ++k) enabled[k] = channelMode == 2 || (channelMode == 1 && k < 2);
}

int ReadGenSaveEdits(const std::string& level, const std::string& minutes, GenSaveChoice* choice,
                     std::string* message)
{
    // Both numbers are held back until both are valid, so a bad minutes text does not leave a new
    // level behind. The return value is the id of the first edit refused, or 0.
    double l = 0, m = 0;
    if (!ReadNumberEdit(level, -100, 0, &l, message)) return kGenSaveLevelEdit;
    if (!ReadNumberEdit(minutes, 0.1, 100, &m, message)) return kGenSaveMinutesEdit;
    choice->LevelDb = l;
    choice->Minutes = m;
    return 0;
}

bool PrepareGeneratorSignal(const GenSaveChoice& choice, double sineFrequency, GeneratorSettings* record,
                            PreparedGenSignal* signal)
{
    PreparedGenSignal s;
    s.Channels = GenSaveChannelCount(choice.ChannelMode);
    // A tick on a box beyond the chosen layout does not count. In mono, channel 0 is then switched
    // on whatever its box says.
    for (int k = 0; k < 6; ++k) s.Enabled[k] = k < s.Channels && choice.Enabled[k];
    if (s.Channels == 1) s.Enabled[0] = true;
    if (s.Channels == 2 && !s.Enabled[0] && !s.Enabled[1]) {
        ShowMessage("Error:all channels zero value!");
        return false;
    }
    const double level = choice.LevelDb;
    // Decibels to a linear factor: 0 dB gives 1, -20 dB gives 0.1.
    s.Amplitude = static_cast<float>(std::pow(10.0, level / 20.0));
    s.Rate = GenSaveRateByIndex(choice.RateIndex);
    const int R = s.Rate;
    // Exactly half the rate is refused too: 22050 Hz does not pass at 44100.
    if (R * 0.5 <= sineFrequency) {
        ShowMessage("Error: frequency > fs/2!");
        return false;
    }

    s.Type = choice.Type;
    if (s.Type == 0 || s.Type < 0) {
        ShowMessage("Please define type of signal!");
        return false;
    }
    if (s.Type > 12) {
        ShowMessage("Internal error: unimplemented generator type!");
        return false;
    }

    // The copy works at the file's rate while the signal is built.
    const int savedRate = record->SampleRate;
    float* const savedBuffer = record->OutputBuffer;
    record->SampleRate = R;
    const int bufferLength = std::max(record->BufferLength, 1);
    const int sequenceLength = std::max(record->SequenceLength, 1);
    // Sized for the longer of the two lengths the builders are given, with 524288 samples as the
    // floor.
    const std::size_t tableLength = static_cast<std::size_t>(std::max({bufferLength, sequenceLength, 524288}));
    const float A = s.Amplitude;
    bool ok = true;
    // Notes the failure instead of returning, so that the code after the switch still puts the
    // record's rate back.
    auto fail = [&](const char* text) {
        ShowMessage(text);
        ok = false;
    };
    // Types 1, 2 and 11 keep an empty table, as WriteGeneratorSignal makes their samples itself.
    if (s.Type >= 3 && s.Type != 11) s.Table.assign(tableLength, 0.0f);
    float* buf = s.Table.data();
    switch (s.Type) {
    case 3:
        // This generator takes no amplitude argument, so the level is set beforehand, in dB; the
        // sine and two-sine builders take the linear A instead.
        SetGenAmplitude(record->LevelScale, static_cast<float>(level));
        GenerateWhitePn(sequenceLength, buf, GetGeneratorWorkBuffer());
        s.Period = sequenceLength;
        break;
    case 4:
        SetGenAmplitude(record->LevelScale, static_cast<float>(level));
        SetPinkCutoff(record->PinkCutOff);
        GeneratePinkPn(sequenceLength, buf, static_cast<float>(R), GetGeneratorWorkBuffer());
        s.Period = sequenceLength;
        break;
    case 5:
        SetGenAmplitude(record->LevelScale, static_cast<float>(level));
        GenerateSpeechPn(sequenceLength, buf, R, record->SpeechType, GetGeneratorWorkBuffer());
        s.Period = sequenceLength;
        break;
    case 6:
    case 9:
    case 10: {
        const float f = record->SineFr;
        if (f >= R / 2.0f) {
            fail(s.Type == 10 ? kTooHighTriangle : kTooHighSine);
            break;
        }
        auto build = [&](float frequency) {
            if (s.Type == 6) return GenerateSine(frequency, A, &s.Period, buf, R, bufferLength);
            if (s.Type == 9) return GenerateSquare(frequency, A, &s.Period, buf, R, bufferLength);
            return GenerateTriangle(frequency, A, &s.Period, buf, R, bufferLength);
        };
        float used = build(f);
        if (s.Type == 6) {
            record->SineFr = used;
            if (used < 1) build(1.0f);
        }
        break;
    }
    case 7: {
        float f1, f2, ratio;
        TwoSinePair(*record, &f1, &f2, &ratio);
        // Both tones must fit: the 13 and 14 kHz pair is refused at 22050 Hz, where half the rate
        // is 11025, and passes at 32000.
        if (f1 >= R / 2.0f || f2 >= R / 2.0f) {
            fail(kTooHighSine);
            break;
        }
        const int built = GenerateTwoSine(&f1, &f2, A, ratio, &s.Period, buf, R, bufferLength);
        // Only the user pair has fields to take the adjusted frequencies; the fixed pairs are
        // constants.
        if (built && record->TwoSineType == 2) {
            record->SineFr1User = f1;
            record->SineFr2User = f2;
        }
        break;
    }
    case 8:
        SetGenAmplitude(record->LevelScale, static_cast<float>(level));
        // The builder is given no output argument, so the table is lent to it as the record's
        // buffer. The old pointer must be back before the table moves on with the signal.
        record->OutputBuffer = buf;
        if (!GenerateMultitone(record, GetGeneratorWorkBuffer())) ok = false;  // the builder has said why
        record->OutputBuffer = savedBuffer;
        s.Period = sequenceLength;
        break;
    case 12:
        SetGenAmplitude(record->LevelScale, static_cast<float>(level));
        GenerateLogSweep(bufferLength, 300, buf, R, 0);
        s.Period = bufferLength;
        break;
    default: break;  // 1, 2, 11: sample by sample
    }
    record->SampleRate = savedRate;
    if (!ok) return false;
    // WriteGeneratorSignal takes the sample number modulo Period: zero would divide by zero, and a
    // value beyond the table would read past its end. Both become the table length.
    if (!s.Table.empty() && (s.Period <= 0 || static_cast<std::size_t>(s.Period) > s.Table.size()))
        s.Period = static_cast<int>(s.Table.size());

    static const int kBytes[] = {2, 3, 4, 4};
    static const int kCodes[] = {2, 3, 4, 5};
    // An index outside the list, such as -1 for no selection, becomes 16 bit PCM. The two 32 bit
    // formats share 4 bytes a sample and are told apart by code alone.
    const int formatIndex = choice.FormatIndex >= 0 && choice.FormatIndex <= 3 ? choice.FormatIndex : 0;
    s.BytesPerSample = kBytes[formatIndex];
    s.FormatCode = kCodes[formatIndex];
    const std::uint32_t mask = s.Channels == 6 ? 63u : 0u;
    if (s.FormatCode == 5)
        s.Format = s.Channels <= 2 ? MakeFloatWaveFormat(s.Channels, R) : MakeExtensibleFloatWaveFormat(s.Channels, R, mask);
    else if (s.Channels <= 2 && s.BytesPerSample <= 2)
        s.Format = MakePcmWaveFormat(s.Channels, R, s.BytesPerSample);
    else
        s.Format = MakeExtensiblePcmWaveFormat(s.Channels, R, s.BytesPerSample, mask);

    // One minute at 44100 Hz gives 2646000 frames.
    s.Frames = static_cast<std::int64_t>(R * (choice.Minutes * 60.0));
    // Whole blocks are written, with one added even when Frames divides evenly, so the file runs
    // between one frame and a full block past the asked length.
    s.Blocks = static_cast<int>(s.Frames / kGenSaveBlockFrames + 1);
    *signal = std::move(s);
    return true;
}

bool WriteGeneratorSignal(PreparedGenSignal& s, const std::string& path)
{
    // The RIFF sizes are 32-bit: a signal too long for them is refused before anything is
    // written, rather than cut off after hours of writing.
    const std::uint64_t dataBytes =
        static_cast<std::uint64_t>(s.Blocks) * kGenSaveBlockFrames * s.Format.BlockAlign;
    // For example, 100 minutes of 5.1 at 96000 Hz with 4 bytes a sample come to about 13.8 GB and
    // are refused.
    if (dataBytes + 80 > 0xFFFFFFFFu) {
        ShowMessage(kGenSaveCantCreate);
        return false;
    }
    CMmioWaveFile file;
    if (file.Open(path, &s.Format, CMmioWaveFile::kWrite) != kMmioOk) {
        ShowMessage(kGenSaveCantCreate);
        return false;
    }
    WaveSampleBuffer block;
    const std::size_t blockBytes = static_cast<std::size_t>(kGenSaveBlockFrames) * s.Format.BlockAlign;
    block.Allocate(blockBytes);
    block.SetLayout(kGenSaveBlockFrames, s.Channels, s.Rate, s.FormatCode);
    // Runs on across the blocks, so that a period that does not divide the block length continues
    // without a jump.
    std::int64_t sampleNumber = 0;
    for (int b = 0; b < s.Blocks; ++b) {
        for (int frame = 0; frame < kGenSaveBlockFrames; ++frame, ++sampleNumber) {
            float x = 0;
            switch (s.Type) {
            case 1: x = static_cast<float>(RandomGaussian8() * s.Amplitude); break;
            case 2: x = PinkNoiseSample() * s.Amplitude; break;
            case 11: {
                // A quarter-rate square of ±16384 whose low bit is set every 192nd sample.
                int v = (sampleNumber & 2) ? 16384 : -16384;
                // 192 is a multiple of 4, so the marked sample always falls in the low half of the
                // square: -16384 becomes -16383.
                if (sampleNumber % 192 == 0) v |= 1;
                x = static_cast<float>(v / 32767.0);
                break;
            }
            default: x = s.Table[static_cast<std::size_t>(sampleNumber % s.Period)]; break;
            }
            // Keeps each sample just inside full scale; a peak of 1 at 0 dB becomes 0.9999.
            x = std::clamp(x, -0.9999f, 0.9999f);
            for (int k = 0; k < s.Channels; ++k) block.SetSample(s.Enabled[k] ? x : 0.0f, frame, k);
        }
        std::uint32_t written = 0;
        if (file.Write(block.Data(), static_cast<std::uint32_t>(blockBytes), &written) != kMmioOk) {
            file.Close();
            ShowMessage(kGenSaveCantCreate);
            return false;
        }
    }
    // A failed close counts as a failed save, so true means that the writes and the close all
    // succeeded.
    if (file.Close() != kMmioOk) {
        ShowMessage(kGenSaveCantCreate);
        return false;
    }
    return true;
}
