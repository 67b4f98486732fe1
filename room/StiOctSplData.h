// room/StiOctSplData.h — one measurement of the speech and noise octave levels (31.5 Hz to
// 16 kHz) with their A-weighted totals, its .osn file, its text export, the reader of
// ten-octave noise text files and the speech level derived from speech plus noise.
#pragma once

#include <string>
#include <vector>

inline constexpr int kStiOctBands = 10;
inline constexpr double kStiOctNominalFrequencies[kStiOctBands] = {31.5, 63, 125, 250, 500,
                                                                   1000, 2000, 4000, 8000, 16000};

class CStiOctSplData {
public:
    // Reads an .osn file. A file that cannot be opened, a bad signature, a newer version,
    // a band count other than 10, a file that ends early and values that are no finite
    // number (or a frequency or integration time that is not positive, a level beyond the
    // meters' ±1000 dB) are refused with a message; the record is then unchanged. On success
    // fileName becomes the path.
    bool Load(const std::string& path);
    // Writes the record (292 bytes); fileName becomes the path. "Can't create the file"
    // and false when it cannot be created.
    bool Save(const std::string& path);

    // A level array counts as recorded when its first band holds a value other than 0.
    bool SignalRecorded() const { return signalLevel[0] != 0; }
    bool NoiseRecorded() const { return noiseLevel[0] != 0; }

    int bandCount = kStiOctBands;
    double bandFreq[kStiOctBands] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    double signalLevel[kStiOctBands] = {};  // dB SPL: speech alone (Ls) or with noise (Ls+n)
    double noiseLevel[kStiOctBands] = {};   // dB SPL (Ln); -200 for a band without energy
    double signalLevelA = 0;
    double noiseLevelA = 0;
    double intgTime = 15.0;  // s
    int weightChar = 'A';
    int signalValid = 0;
    int noiseValid = 0;
    int signalIncludesNoise = 0;
    std::string fileName = "Untitled.osn";
};

// Ls from Ls+n and Ln, dB: the noise is held at least 0.01 dB below the signal, so a noise
// at or above the signal gives Ls = Ls+n - 26.38 dB, held at the meters' level bound.
// Rounded to float.
float SpeechFromSpeechPlusNoise(double lsn, double ln);
// The same in double precision, with the noise level the difference was taken from.
double SpeechFromSpeechPlusNoiseExact(double lsn, double ln, double* clampedNoise);

// The lines of "oct-Ls-Ln.txt", without their line ends.
std::vector<std::string> StiOctSplExportLines(const CStiOctSplData& data);
// Writes them with CR LF; "Can't create the file" and false when it cannot be created.
bool ExportStiOctSplText(const CStiOctSplData& data, const std::string& path);

// Reads `count` frequency-level pairs, each frequency equal to expectedFreq[n], into
// out[]. 1 on success, 0 on failure, with the failure's message unless showMessages is 0
// ("Can't open file: " + path, "Lexical error in line %d!", "Not valid frequency in line
// %d", "Ten frequencies must be defined!"). out[] may hold the values read before a failure.
int ReadTenOctaveLevels(const std::string& path, const double* expectedFreq, double* out, int count, int showMessages);
