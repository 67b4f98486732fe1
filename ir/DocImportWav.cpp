// ir/DocImportWav.cpp — WAV import and export of the document's record over the WAV codec (built with the audio layer, so with the GUI).
#include "ir/DocImportWav.h"

#include "audio/WavFile.h"
#include "core/DocExport.h"
#include "core/DocImport.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Turns one channel of a WAV file into a document record and writes a record back as a mono WAV.
// An import runs OpenWavImport, which ends in CheckWavImport, and then ReadWavImport on the same
// open CWavFile once the channel is known. The check closes a file it refuses, while ReadWavImport
// leaves the file open for its caller to close. Import failures show their message here; the
// export only returns a result, and the caller reports it.
constexpr std::int64_t kWavMinFrames = 64;
constexpr const char* kCantRead = "Error: Can't read the file!";

}  // namespace

WavImportOpen OpenWavImport(CWavFile& wav, const std::string& path) {
    if (wav.OpenRead(path) != kWavOk) {
        ShowMessage("Can't open the wav file");
        return WavImportOpen::Failed;
    }
    return CheckWavImport(wav);
}

WavImportOpen CheckWavImport(CWavFile& wav) {
    const int bits = wav.GetBitsPerSample();
    if (bits != 16 && bits != 24 && bits != 32) {
        wav.CloseFile();
        ShowMessage("Error: Only 16-bit, 24-bit and 32-bit PCM or FLOAT files are acceptable!");
        return WavImportOpen::Refused;
    }
    const int rate = wav.GetSampleRate();
    if (!UsableRecordRate(rate)) {
        wav.CloseFile();
        ShowMessage("Error: .WAV file sample rate problem!");
        return WavImportOpen::Refused;
    }
    return WavImportOpen::Ready;
}

bool ReadWavImport(CWavFile& wav, int channel, std::int64_t startFrame, bool impulseResponse,
                   const std::string& notePath, PirFileContents& record) {
    // A negative start counts as 0 here and is refused by the range test below. With 1,000 frames,
    // a start at 950 leaves 50, which is too few.
    const std::int64_t available = wav.GetFrameCount() - std::max<std::int64_t>(startFrame, 0);
    if (available < kWavMinFrames) {
        ShowMessage("Wav file has to contain at least 64 samples");
        return false;
    }
    const std::int64_t count = std::min<std::int64_t>(available, kPirMaxSamples);
    // The rate sizes every time axis later on; a file without one is not a record (a file
    // that passed CheckWavImport has one).
    const int rate = wav.GetSampleRate();
    std::vector<float> samples(static_cast<std::size_t>(count));
    // The range tests stand first, so that seek and read run only with a start and channel in
    // range, and the samples are checked only once they were read.
    if (startFrame < 0 || channel < 0 || channel >= wav.GetChannels() || rate <= 0 ||
        wav.SeekFrame(startFrame) != kWavOk || wav.ReadChannel(samples.data(), count, channel) != kWavOk ||
        !AllUsableSamples(samples.data(), samples.size())) {
        ShowMessage(kCantRead);
        return false;
    }
    // The checks are over at this point; a refused file has left record untouched.
    const float rateKHz = static_cast<float>(rate) / 1000.0f;
    record.Header = impulseResponse ? ImportHeader(rateKHz, rate, kRecordImpulseResponse, 1, 14)
                                    : ImportHeader(rateKHz, rate, kRecordSignal, 1, 0);
    record.Samples = std::move(samples);
    PadImportedSamples(record);
    record.Note = "Imported Wav file:\r\n" + notePath;
    return true;
}

WavExportResult WriteWavExport(const std::string& path, const PirHeader& header, const float* samples,
                               bool floatSamples) {
    const int count = std::clamp(header.NumSamples, 0, kPirMaxSamples);
    // The divisor is tested before the file is created, so an empty record does not overwrite an
    // existing file.
    const float divisor = WavExportDivisor(samples, count);
    if (divisor == 0.0f)
        return WavExportResult::Empty;
    CWavFile wav;
    const int created = floatSamples ? wav.CreateFloat(path, header.SampleRate, 1)
                                     : wav.CreatePcm(path, header.SampleRate, 16, 1);
    if (created != kWavOk)
        return WavExportResult::CreateFailed;
    bool written = true;
    for (int i = 0; i < count && written; ++i)
        written = (floatSamples ? wav.WriteFloat(samples[i] / divisor)
                                : wav.WriteSample(WavExportPcm16(samples[i], divisor))) == kWavOk;
    // Finish runs even after a failed write. The file is closed before the removal, because
    // Windows does not normally delete a file that is still open.
    if (wav.Finish() != kWavOk || !written) {
        wav.CloseFile();
        std::remove(path.c_str());
        return WavExportResult::CreateFailed;
    }
    return WavExportResult::Written;
}
