// The WAV import's checks of a file before and while it is read: the rate a record holds,
// and samples that are not finite numbers; and records exported to WAV that import back.
#include "tests/core/PirTestBytes.h"

#include "audio/WavFile.h"
#include "core/DocExport.h"
#include "core/PirFile.h"
#include "ir/DocImportWav.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// The canonical fixtures: 16-byte format chunk, rate at byte 24, data from byte 44.
constexpr std::size_t kRate = 24, kDataStart = 44;

}  // namespace

TEST(WavImportCheck, RateIsAnyARecordHolds) {
    const char* badRate = "Error: .WAV file sample rate problem!";
    struct Case { const char* fixture; std::int32_t rate; bool accepted; };
    const Case cases[] = {
        {"import_mono16.wav", 1, true},         {"import_mono16.wav", 999, true},
        {"import_mono16.wav", 1000, true},      {"import_stereo24.wav", 500000, true},
        {"import_stereo24.wav", 500001, true},  {"import_float6.wav", 3000000, true},
        {"import_float6.wav", -1, false},       {"import_float6.wav", 44100, true},
        {"import_mono16.wav", 0, false},
        // 3,000,000,000 Hz: a WAV rate beyond what a record's header holds
        {"import_stereo24.wav", static_cast<std::int32_t>(3000000000u), false},
    };
    for (const Case& c : cases) {
        const std::string bytes = Patched(PirFixture(c.fixture), kRate, c.rate);
        CWavFile wav;
        ASSERT_EQ(wav.OpenReadBuffer(bytes.data(), bytes.size()), kWavOk) << c.fixture << " " << c.rate;
        RecordingMessages messages;
        const WavImportOpen checked = CheckWavImport(wav);
        EXPECT_EQ(checked, c.accepted ? WavImportOpen::Ready : WavImportOpen::Refused) << c.fixture << " " << c.rate;
        EXPECT_EQ(messages.shown, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{badRate})
            << c.fixture << " " << c.rate;
        // A refused file is closed; an accepted one is ready to read.
        EXPECT_EQ(wav.GetMode(), c.accepted ? CWavFile::kReading : CWavFile::kClosed) << c.fixture << " " << c.rate;
        if (c.accepted) {
            PirFileContents record;
            ASSERT_TRUE(ReadWavImport(wav, 0, 0, true, "x.wav", record)) << c.fixture << " " << c.rate;
            EXPECT_EQ(record.Header.SampleRate, c.rate) << c.fixture;
        }
    }
}

// A float file may hold NaN, infinity or samples beyond what a record's spectra can take;
// such a record is refused, whichever channel holds it.
TEST(WavImportRead, RefusesSamplesThatAreNotFiniteInTheChosenChannel) {
    const std::string good = PirFixture("import_float6.wav"); // 6 float channels
    constexpr std::size_t frameBytes = 6 * 4;
    struct Case { const char* name; std::size_t frame; int channelHit; float value; int channelRead; bool accepted; };
    const Case cases[] = {
        {"NaN in the channel read", 10, 2, std::numeric_limits<float>::quiet_NaN(), 2, false},
        {"infinity in the channel read", 63, 5, -std::numeric_limits<float>::infinity(), 5, false},
        {"a sample beyond the bound in the channel read", 20, 0, 3e12f, 0, false},
        {"NaN before the start frame", 0, 1, std::numeric_limits<float>::quiet_NaN(), 1, true},
        {"NaN in another channel", 10, 3, std::numeric_limits<float>::quiet_NaN(), 2, true},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        PutFloat(bytes, kDataStart + c.frame * frameBytes + static_cast<std::size_t>(c.channelHit) * 4, c.value);
        CWavFile wav;
        ASSERT_EQ(wav.OpenReadBuffer(bytes.data(), bytes.size()), kWavOk) << c.name;
        ASSERT_EQ(CheckWavImport(wav), WavImportOpen::Ready) << c.name;
        RecordingMessages messages;
        PirFileContents record;
        const std::int64_t start = c.frame == 0 ? 1 : 0;
        EXPECT_EQ(ReadWavImport(wav, c.channelRead, start, false, "x.wav", record), c.accepted) << c.name;
        EXPECT_EQ(messages.shown, c.accepted ? std::vector<std::string>{}
                                             : std::vector<std::string>{"Error: Can't read the file!"})
            << c.name;
    }
}

// A record at any rate the .pir reader takes, exported to WAV in either sample format,
// imports back at that rate with its samples (scaled by the export's divisor; 16-bit PCM
// holds 32760 per unit).
TEST(WavExport, RecordsAtEveryRateTheirReaderTakesImportBack) {
    TempFolder folder;
    for (int rate : {1, 999, 44100, 768000, std::numeric_limits<std::int32_t>::max()})
        for (bool floatSamples : {false, true}) {
            const std::string name = std::to_string(rate) + (floatSamples ? " Hz, float" : " Hz, 16-bit");
            PirHeader header = NewDocumentHeader(rate, false, 5);
            header.NumSamples = 300;
            std::vector<float> samples(300);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
            std::stringstream pir;
            ASSERT_TRUE(WritePirFile(pir, header, samples.data(), "")) << name;
            PirFileContents stored;
            ASSERT_TRUE(ReadPirDocument(pir, stored)) << name;

            const std::string path = (folder / "export.wav").string();
            ASSERT_EQ(WriteWavExport(path, stored.Header, stored.Samples.data(), floatSamples),
                      WavExportResult::Written) << name;
            RecordingMessages messages;
            CWavFile wav;
            ASSERT_EQ(OpenWavImport(wav, path), WavImportOpen::Ready) << name;
            PirFileContents imported;
            ASSERT_TRUE(ReadWavImport(wav, 0, 0, false, path, imported)) << name;
            EXPECT_TRUE(messages.shown.empty()) << name;
            EXPECT_EQ(imported.Header.SampleRate, rate) << name;
            const float divisor = WavExportDivisor(samples.data(), 300);
            for (int i = 0; i < 300; ++i)
                EXPECT_NEAR(imported.Samples[i], samples[i] / divisor, floatSamples ? 0 : 5e-4) << name << " " << i;
        }
}
