// audio/GeneratorSaveDlgModel.h — the generator signal save (no wx): the information text,
// the checks and preparation of the chosen signal on the dialog's copy of the generator
// record, and its rendering into a WAV file in blocks of 2048 frames.
#pragma once

#include "audio/WavFile.h"
#include "core/SettingsRecords.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kGenSaveBlockFrames = 2048;
inline constexpr const char* kGenSaveCantCreate = "Error Cant create file!";

std::vector<std::string> GenSaveTypeItems();     // types 0 .. 12
std::vector<std::string> GenSaveChannelItems();  // "Mono", "Stereo", "5.1"
std::vector<std::string> GenSaveFormatItems();   // 16, 24, 32-bit PCM, 32-bit float
std::vector<std::string> GenSaveRateItems();     // the first nine rates of the table
int GenSaveRateByIndex(int index);               // 8000 .. 192000; 44100 outside the table
int GenSaveRateIndex(int rate);                  // the index of 44100 when not in the table

// What the dialog's controls hold.
struct GenSaveChoice {
    int Type = 0;
    int ChannelMode = 1;  // 0 mono, 1 stereo, 2 5.1
    bool Enabled[6] = {true, true, false, false, false, false};  // FL FR C LF BL BR
    int FormatIndex = 0;
    int RateIndex = 5;
    double LevelDb = -3;
    double Minutes = 1;
};
// The members as the dialog starts them from a generator record.
GenSaveChoice InitialGenSaveChoice(const GeneratorSettings& record);

std::string GenSaveInfoText(int type, const GeneratorSettings& record);

int GenSaveChannelCount(int channelMode);
// Which channel boxes are enabled for a channel mode.
void GenSaveChannelBoxes(int channelMode, bool enabled[6]);

// A signal ready to be written: one period of a table (or none for the per-sample types).
struct PreparedGenSignal {
    int Type = 0;
    int Channels = 2;
    bool Enabled[6] = {};
    int Rate = 44100;
    int BytesPerSample = 2;
    int FormatCode = 2;
    float Amplitude = 1;      // the level factor, for the per-sample noises
    std::vector<float> Table; // the prepared buffer
    int Period = 0;
    WaveFormat Format;
    std::int64_t Frames = 0;  // frames asked for; the file holds whole blocks
    int Blocks = 0;
};

// Steps up to the file dialog: reads the choice, checks it (each refusal shows its message
// and gives false) and builds the signal on `record`, the dialog's copy. The copy keeps
// its rate; the sine and the user's tone pair take the frequencies that were used.
bool PrepareGeneratorSignal(const GenSaveChoice& choice, double sineFrequency, GeneratorSettings* record,
                            PreparedGenSignal* signal);
// Writes the prepared signal into `path` ("Error Cant create file!" on failure).
bool WriteGeneratorSignal(PreparedGenSignal& signal, const std::string& path);

enum GenSaveControl {
    kGenSaveTypeCombo = 1046,
    kGenSaveChannelCombo = 1005,
    kGenSaveFormatCombo = 1021,
    kGenSaveRateCombo = 1000,
    kGenSaveLevelEdit = 1016,
    kGenSaveLevelSpin = 1017,
    kGenSaveMinutesEdit = 1022,
    kGenSaveInfoText = 1417,
};
// The first channel box's id; the boxes FL, FR, C, LF, BL, BR in frame order.
inline constexpr int kGenSaveChannelBoxIds[6] = {1006, 1007, 1009, 1013, 1010, 1012};

// Reads the level (-100 .. 0 dB) and duration (0.1 .. 100 min) edits into `choice`; the
// control of the first bad one is returned with its message, 0 when both are good.
int ReadGenSaveEdits(const std::string& level, const std::string& minutes, GenSaveChoice* choice,
                     std::string* message);
