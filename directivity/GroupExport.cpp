// directivity/GroupExport.cpp — the band analysis and the files of the group export.
#include "directivity/GroupExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/PirHeader.h"
#include "directivity/DirectivityData.h"
#include "directivity/SeriesPirFile.h"
#include "dsp/Fft.h"
#include "dsp/FrequencyAxis.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"
#include "fr/FrCompData.h"
#include "platform/UserMessages.h"
#include "platform/CLocaleText.h"
#include "ui/Path.h"
#include "ui/TextHelpers.h"

namespace {

// Turns impulse response files into fractional-octave curves and writes them out as text.
// RunGroupExport walks the rows and hands each file to ComputeGroupResponse, which reads it, cuts
// the gate, transforms it and gathers the bins into bands. The finished curve goes through
// WriteForm once per chosen extension, and the three writers differ only in the header and line
// format they give WriteCurve. GroupExportRefusal is meant to run first, since RunGroupExport does
// not repeat its checks. The options are only read here, but the microphone compensation comes
// from state shared by the process.
constexpr int kMinGateSamples = 128;
constexpr int kGateTailRoom = 512;

// The level reference and its units: a microphone measurement is in sound pressure.
void LevelReference(const PirHeader& header, int levelUnits, float* offsetDb, std::string* units) {
    if (header.InputDevice != 1) {
        *offsetDb = 0;
        *units = "dBV/V";
        return;
    }
    // With a sensitivity of 1 the pascal form adds 0 dB. The sound pressure form adds 93.98 dB
    // because its zero lies at 0.00002 Pa, and the 2.83 V form adds another 9.04 dB, 103.02 dB in
    // all.
    const double sensitivity = header.Sensitivity;
    if (levelUnits == 0) {
        *offsetDb = static_cast<float>(-20 * std::log10(sensitivity * 0.00002));
        *units = "dBSPL/V";
    } else if (levelUnits == 1) {
        *offsetDb = static_cast<float>(20 * std::log10(2.83) - 20 * std::log10(sensitivity * 0.00002));
        *units = "dBSPL/2.83V";
    } else {
        *offsetDb = static_cast<float>(-20 * std::log10(sensitivity));
        *units = "dBrePa/V";
    }
}

bool WriteCurve(const std::string& path, const FrCurve& curve, const std::string& header, const char* format,
                bool csv) {
    // Binary mode keeps each "\n" a single byte on Windows too, and an existing file of the same
    // name is replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    // The line is taken by value because LocalizeCsvLine changes it in place. The header passes
    // through here as well, so its separators stay in step with those of the rows.
    auto put = [&](std::string line) {
        if (csv)
            LocalizeCsvLine(line);
        file << line;
    };
    if (!header.empty())
        put(header);
    for (std::size_t i = 0; i < curve.Frequency.size(); ++i)
        put(CFormat(format, curve.Frequency[i], curve.Magnitude[i], curve.Phase[i]));
    return static_cast<bool>(file);
}

// The position of the series suffix in a name, as the files were written: "_deg", "_DEG"
// or "_Deg" after at least one character; npos when there is none.
std::size_t DegSuffixAt(const std::string& name) {
    // The spellings are tried in turn over the whole name, so a "_deg" anywhere wins over an
    // earlier "_DEG". For "box_deg30.pir" the result is 3.
    for (const char* suffix : {"_deg", "_DEG", "_Deg"}) {
        const std::size_t at = name.find(suffix);
        if (at != std::string::npos && at > 0)
            return at;
    }
    return std::string::npos;
}

std::vector<std::string> Extensions(const GroupExportOptions& options) {
    // One of .frd and .txt is always present, so Csv adds a second file and does not replace the
    // first.
    std::vector<std::string> extensions{options.Frd ? ".frd" : ".txt"};
    if (options.Csv)
        extensions.emplace_back(".csv");
    return extensions;
}

bool WriteForm(const std::string& path, const std::string& extension, const FrCurve& curve) {
    // The strings must match those Extensions builds; any other extension is written in the text
    // form.
    if (extension == ".frd")
        return WriteFrdFile(path, curve);
    if (extension == ".csv")
        return WriteFrCsvFile(path, curve);
    return WriteFrTextFile(path, curve);
}

} // namespace

// Both refusals and a failed read return before `curve` is first written, so after false it still
// holds what the caller put there.
bool ComputeGroupResponse(const std::string& path, const GroupExportOptions& options, FrCurve* curve) {
    PirHeader header{};
    std::vector<float> samples;
    if (!ReadSeriesPirFile(path, &header, &samples))
        return false;
    const int n = options.FftLength;
    if (n < 2 || options.GateStart < 0)
        return false;
    const int count = static_cast<int>(samples.size());
    int taken = n;
    if (options.Gated) {
        // Only a gated analysis demands this much: a gate starting at sample 1000 needs a record
        // of at least 1512 samples. An ungated one takes what there is and pads with zeros.
        if (count < options.GateStart + kGateTailRoom || options.GateLength < kMinGateSamples)
            return false;
        taken = std::min(options.GateLength, n);
    }
    std::vector<float> block(static_cast<std::size_t>(n), 0.0f);
    // With 5000 samples, a start at 1000 and an FFT of 4096, 4000 samples are copied and the last
    // 96 stay zero. A start beyond the end gives 0 here, and the min below keeps the iterator
    // inside the vector.
    const int available = std::clamp(count - options.GateStart, 0, taken);
    std::copy_n(samples.begin() + std::min(options.GateStart, count), available, block.begin());
    // The taper spans the gate as requested, not just the samples that were available, and it has
    // to come before the transform overwrites the block.
    TaperTailHalfHann(options.GateWindow, block.data(), taken);
    EnsureFftWorkBuffer(static_cast<unsigned>(n));
    RealFft(block.data(), n);

    const float fs = static_cast<float>(header.SampleRate);
    CBandAnalyzer analyser;
    analyser.LogAxis = options.BandsOnly ? 0 : 1;
    analyser.NominalFrequencies = options.NominalCentres ? 1 : 0;
    analyser.InitRange(options.Bands, fs, n, options.Low, options.High);
    const int bands = analyser.Count();

    // This buffer serves twice, first for power and later for phase, so the magnitude bands must
    // be computed before PhaseSpectrumDelay refills it. The spectrum itself stays in `block` for
    // both.
    std::vector<float> bins(static_cast<std::size_t>(n / 2));
    PowerSpectrum(n, block.data(), bins.data(), 1e-30f);
    // For an FFT of 4096 the factor N adds 72.25 dB on top of this reference.
    float reference = 0;
    LevelReference(header, options.LevelUnits, &reference, &curve->Units);
    // RealFft scales by 1/N; the N puts the levels back on the response's own scale.
    analyser.ComputeDb(bins.data(), static_cast<float>(20 * std::log10(n)) + reference);
    curve->Frequency.assign(bands, 0.0f);
    curve->Magnitude.assign(analyser.Values(), analyser.Values() + bands);
    for (int i = 0; i < bands; ++i)
        curve->Frequency[static_cast<std::size_t>(i)] = analyser.Centre(i);
    // The correction needs the option, the global switch and loaded points together. It looks up
    // by frequency, so the centres have to be filled in already.
    CFrCompData& microphone = GetMicFrComp();
    if (options.Compensation && microphone.UseForResponses && microphone.HasPoints())
        microphone.ApplyToCurve(curve->Frequency.data(), curve->Magnitude.data(), bands);

    // The phase is unwrapped before it is averaged into bands; a jump from 180 to -180 degrees
    // inside a band would otherwise average to about zero.
    PhaseSpectrumDelay(n, block.data(), bins.data(), fs, options.PhaseDelayMs);
    UnwrapPhase(n / 2, bins.data());
    curve->Phase.assign(static_cast<std::size_t>(bands), 0.0f);
    analyser.ComputeBands(bins.data(), curve->Phase.data(), 0);
    // Smoothing leaves radians that may span many turns. Sine and cosine fold them back into one
    // turn: 7 rad becomes 0.717 rad, written as 41.07 degrees.
    analyser.SmoothBands(curve->Phase.data());
    for (float& phase : curve->Phase)
        phase = static_cast<float>(std::atan2(std::sin(phase), std::cos(phase)) * 57.29578);
    return true;
}

bool WriteFrdFile(const std::string& path, const FrCurve& curve) {
    return WriteCurve(path, curve, "", "%9.3f\t %.4f\t %.4f\n", false);
}

bool WriteFrTextFile(const std::string& path, const FrCurve& curve) {
    return WriteCurve(path, curve, "Freq (Hz) Magn(" + curve.Units + ")  Ph(deg)\n", "%9.3f\t %.4f\t %.4f\n", false);
}

bool WriteFrCsvFile(const std::string& path, const FrCurve& curve) {
    return WriteCurve(path, curve, "Freq (Hz),Magn(" + curve.Units + "), Ph (deg)\n", "%9.3f,%.4f,%.4f\n", true);
}

std::string GroupExportRefusal(const GroupExportOptions& options, std::size_t rows) {
    // Equal limits are refused too, as they leave no range to divide into bands.
    if (options.High <= options.Low)
        return "Bad frequency range setup!";
    if (rows > static_cast<std::size_t>(kMaxDirectivityAngles))
        return kTooManyAnglesMessage;
    if (rows == 0)
        return "You must first choose a IR files to complete operation!";
    return {};
}

std::vector<SeriesFile> GroupExportRows(const std::string& documentPath, bool* group) {
    CDirFilePath name(documentPath);
    *group = name.GetAngleFromFileName() == 1;
    if (*group) {
        std::string unused;
        // The message of the listing is dropped. Should the list come back empty,
        // GroupExportRefusal reports it when the user generates.
        return ListSeriesFiles(documentPath, &unused);
    }
    const std::filesystem::path path(documentPath);
    SeriesFile single;
    single.Name = path.filename().string();
    single.Folder = path.parent_path().string();
    return {single};
}

std::vector<std::string> RunGroupExport(const std::vector<SeriesFile>& rows, bool group,
                                        const GroupExportOptions& options) {
    namespace fs = std::filesystem;
    std::vector<std::string> written;
    auto write = [&](const fs::path& stem, const FrCurve& curve) {
        for (const std::string& extension : Extensions(options)) {
            // The extension is appended rather than replaced, because a stem such as "v1.2_deg30"
            // would lose everything after its first dot.
            const std::string path = stem.string() + extension;
            // A file that cannot be created is passed over; the others still get written.
            if (WriteForm(path, extension, curve))
                written.push_back(path);
        }
    };
    if (!group) {
        if (rows.empty())
            return written;
        const SeriesFile& file = rows.front();
        FrCurve curve;
        if (ComputeGroupResponse((fs::path(file.Folder) / file.Name).string(), options, &curve))
            write(fs::path(file.Folder) / file.Name.substr(0, file.Name.size() >= 4 ? file.Name.size() - 4 : 0), curve);
        return written;
    }
    // The whole-number angles are collected before the loop, since the mirror test of a row has to
    // see later rows as well.
    std::vector<int> angles;
    for (const SeriesFile& file : rows)
        angles.push_back(std::stoi(SeriesAngleText(file.Angle)));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const SeriesFile& file = rows[row];
        const int angle = angles[row];
        // Angle 0 is its own opposite and so is never mirrored. With rows 0, 30, -30 and 60, only
        // 60 gets a mirrored file, named -60.
        const bool opposite = std::find(angles.begin(), angles.end(), -angle) != angles.end();
        const std::size_t at = DegSuffixAt(file.Name);
        if (at == std::string::npos) {
            ShowMessage(kNoDegSuffixMessage);
            break;
        }
        // The 4 is the length of the suffix. What follows it is replaced by the angle, so
        // "box_deg030.pir" at 30 yields "box_deg30".
        const std::string base = file.Name.substr(0, at + 4);
        FrCurve curve;
        // A row without a curve is skipped and the rest go on, but its angle still counts as
        // measured in the mirror test.
        if (!ComputeGroupResponse((fs::path(file.Folder) / file.Name).string(), options, &curve))
            continue;
        write(fs::path(file.Folder) / (base + std::to_string(angle)), curve);
        if (options.Mirror && !opposite)
            write(fs::path(file.Folder) / (base + std::to_string(-angle)), curve);
    }
    return written;
}
