// audio/CalibrationFile.h — the 44-byte ".cal" calibration record: converter sensitivities,
// channel difference, amplifier gains and the microphone, as the audio devices dialog saves
// and loads them.
#pragma once

#include "core/CalibrationRanges.h"

#include <iosfwd>
#include <string>

struct CalibrationRecord {
    float LineInFSmV = 1000;  // left input full scale, mV peak
    float LineOutFSmV = 1000; // left output full scale, mV peak
    float LRdiffdB = 0;
    float ExtLeftGain = 1;
    float ExtRightGain = 1;
    float PowerAmpGain = 1;
    float MicSens = 5; // mV/Pa
    int UseMic = 0;
    int MicChannel = 0; // 0 left, 1 right
};

// The range of each calibration value (core/CalibrationRanges) is the one the audio devices
// dialog confirms. Every value that reaches the device settings (a loaded file, an estimate of
// the calibration, a settings file) passes the same range, so that the dialog never shows a
// value that its own OK refuses.
// The range of one of the record's seven floats.
CalibrationRange CalibrationRangeOf(float CalibrationRecord::*value);
// Whether every float of the record lies within its range.
bool CalibrationInRange(const CalibrationRecord& record);

inline constexpr int kCalibrationFileSize = 44;
inline constexpr unsigned kCalibrationFileVersion = 256;

enum class CalibrationFileResult { Ok, CannotOpen, NotCalibrationFile, NewerVersion, TooShort, ValueOutOfRange };

// The text the user sees for a refusal; empty for Ok.
std::string CalibrationFileMessage(CalibrationFileResult result);

// Signature "PCAL", version 256, the seven floats and the two integers, little-endian.
bool WriteCalibrationRecord(std::ostream& out, const CalibrationRecord& record);
CalibrationFileResult WriteCalibrationFile(const std::string& path, const CalibrationRecord& record);

// Any version up to 256 is read with the one layout; a newer one is refused, and so is a
// record with a value outside its range or a microphone flag or channel other than 0 and 1.
// `record` is changed only when the whole record was read and accepted.
CalibrationFileResult ReadCalibrationRecord(std::istream& in, CalibrationRecord* record);
CalibrationFileResult ReadCalibrationFile(const std::string& path, CalibrationRecord* record);
