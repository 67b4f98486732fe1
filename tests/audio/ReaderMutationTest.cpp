// The audio layer's readers against a seeded sweep of random damage: WAV files (both
// readers) and ".cal" calibration files. No crash or read outside a buffer (the sanitizer
// build runs this too), a refusal leaves nothing open or changed, and what is accepted can
// be read as far as its header promises, or cannot reach the settings unchecked.
#include "audio/AudioDevicesDlgModel.h"
#include "audio/CalibrationFile.h"
#include "audio/WavFile.h"
#include "core/SettingsRecords.h"
#include "support/MutationHarness.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

std::string Fixture(const char* name) {
    return ReadWholeFile(std::filesystem::path(KELVO_FIXTURE_DIR) / name);
}

std::vector<std::string> WavSeeds() {
    return {Fixture("pcm16_stereo.wav"), Fixture("pcm24_mono.wav"),  Fixture("pcm32_stereo.wav"),
            Fixture("float32_stereo.wav"), Fixture("pcm8_mono.wav"), Fixture("ext_float_3ch.wav"),
            Fixture("fmt16_odd_list.wav")};
}

// CWavFile, as the document's import opens it: every frame the header promises can be read
// in every channel, integer samples lie within full scale.
ReaderCase WavFileRow() {
    return {"CWavFile", WavSeeds(), 80, [](const std::string& bytes) {
                RecordingMessages messages;
                ReadOutcome outcome;
                CWavFile wav;
                outcome.accepted = wav.OpenReadBuffer(bytes.data(), bytes.size()) == kWavOk;
                if (!outcome.accepted) {
                    if (wav.GetMode() != CWavFile::kClosed)
                        outcome.problem = "a refused file stays open";
                    return outcome;
                }
                const int bits = wav.GetBitsPerSample();
                const int channels = wav.GetChannels();
                const std::int64_t frames = wav.GetFrameCount();
                if (channels < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                    outcome.problem = "format " + std::to_string(channels) + " channels of " + std::to_string(bits);
                else if (frames < 0 || frames * channels * (bits / 8) > static_cast<std::int64_t>(bytes.size()))
                    outcome.problem = "frame count " + std::to_string(frames) + " beyond the file";
                if (!outcome.problem.empty() || frames == 0)
                    return outcome;
                std::vector<float> x(static_cast<std::size_t>(frames));
                for (int channel = 0; channel < channels && outcome.problem.empty(); ++channel) {
                    if (wav.SeekFrame(0) != kWavOk || wav.ReadChannel(x.data(), frames, channel) != kWavOk) {
                        outcome.problem = "promised frames cannot be read: " + wav.ErrorText();
                    } else if (!wav.IsFloat()) {
                        // 24-bit samples are divided by 8388607 * 256, so their most negative
                        // code reads a hair below -1.
                        for (float v : x)
                            if (!(std::fabs(v) <= 1.0000002f)) {
                                outcome.problem = "integer sample beyond full scale";
                                break;
                            }
                    }
                }
                return outcome;
            }};
}

// CMmioWaveFile reads by name: each damaged copy is written first. An accepted file gives
// exactly the data bytes it promises.
ReaderCase MmioWaveRow(const TempFolder& folder) {
    return {"CMmioWaveFile", WavSeeds(), 80, [&folder](const std::string& bytes) {
                const auto path = folder / "damaged.wav";
                WriteWholeFile(path, bytes);
                ReadOutcome outcome;
                CMmioWaveFile wav;
                outcome.accepted = wav.Open(path.string(), nullptr, CMmioWaveFile::kRead) == kMmioOk;
                if (!outcome.accepted) {
                    if (wav.IsOpen())
                        outcome.problem = "a refused file stays open";
                    return outcome;
                }
                if (wav.DataSize() > bytes.size()) {
                    outcome.problem = "data size beyond the file";
                    return outcome;
                }
                std::vector<std::uint8_t> data(wav.DataSize() + 16);
                std::uint32_t read = 0;
                if (wav.Read(data.data(), static_cast<std::uint32_t>(data.size()), &read) != kMmioOk ||
                    read != wav.DataSize())
                    outcome.problem = "promised data cannot be read";
                return outcome;
            }};
}

bool SameRecord(const CalibrationRecord& a, const CalibrationRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A refusal leaves the record as it was; an accepted record holds the file's values bit for
// bit, and through the dialog either lies inside every range or is stopped by OK's checks.
ReaderCase CalibrationRow() {
    return {"calibration file", {Fixture("cal_v256.cal"), Fixture("cal_v255.cal")}, 44, [](const std::string& bytes) {
                CalibrationRecord record;
                record.MicSens = 123.0f; // something no fixture holds
                const CalibrationRecord before = record;
                std::istringstream in(bytes, std::ios::in | std::ios::binary);
                const CalibrationFileResult result = ReadCalibrationRecord(in, &record);
                ReadOutcome outcome;
                outcome.accepted = result == CalibrationFileResult::Ok;
                if (!outcome.accepted) {
                    if (CalibrationFileMessage(result).empty())
                        outcome.problem = "refused without a message";
                    else if (!SameRecord(record, before))
                        outcome.problem = "refusal changed the record";
                    return outcome;
                }
                std::ostringstream out(std::ios::out | std::ios::binary);
                WriteCalibrationRecord(out, record);
                if (out.str().compare(8, std::string::npos, bytes, 8, kCalibrationFileSize - 8) != 0) {
                    outcome.problem = "values differ from the file's";
                    return outcome;
                }
                AudioDevicesModel model{DeviceSettings{}};
                model.SetCalibration(record);
                const CalibrationRecord shown = model.Calibration();
                if ((shown.UseMic != 0 && shown.UseMic != 1) || (shown.MicChannel != 0 && shown.MicChannel != 1)) {
                    outcome.problem = "microphone choice outside its meaning";
                    return outcome;
                }
                if (model.CheckRanges(nullptr) == 0) {
                    for (const AudioDevicesField& field : AudioDevicesFields()) {
                        const float v = shown.*field.value;
                        if (!(v >= field.min && v <= field.max))
                            outcome.problem = "a value outside its range passes OK";
                    }
                }
                return outcome;
            }};
}

}  // namespace

TEST(ReaderMutation, WavReadersKeepTheirPromises) {
    TempFolder folder;
    for (const ReaderCase& row : {WavFileRow(), MmioWaveRow(folder)}) {
        SCOPED_TRACE(row.name);
        ExpectReaderSurvivesMutations(row);
    }
}

TEST(ReaderMutation, CalibrationFileKeepsItsPromises) {
    ExpectReaderSurvivesMutations(CalibrationRow());
}
