// audio/SoundCallbacks.h — the engine's real-time buffer callbacks: output writers, input
// readers for peaks, captures, averaging, sweep response and ring recording.
#pragma once

int PlayLoopCallback(void* buffer, int bytes, int channels, int format);
int PlayLoopMarkerCallback(void* buffer, int bytes, int channels, int format);
int PlaySilenceCallback(void* buffer, int bytes, int channels, int format);
int PinkNoiseCallback(void* buffer, int bytes, int channels, int format);
int WhiteNoiseCallback(void* buffer, int bytes, int channels, int format);
int ExcitationCallback(void* buffer, int bytes, int channels, int format);

int LevelMonitorCallback(void* buffer, int bytes, int channels, int format);
int CaptureCallback(void* buffer, int bytes, int channels, int format);
int CapturePositiveDelayCallback(void* buffer, int bytes, int channels, int format);
int CaptureNegativeDelayCallback(void* buffer, int bytes, int channels, int format);
int AveragingCallback(void* buffer, int bytes, int channels, int format);
int ResponseCallback(void* buffer, int bytes, int channels, int format);
// Ring recording; the "Peak" forms store every sample with its sign inverted.
int WdmRingRecordCallback(void* buffer, int bytes, int channels, int format);
int WdmRingRecordPeakCallback(void* buffer, int bytes, int channels, int format);
int AsioRingRecordCallback(void* buffer, int bytes, int channels, int format);
int AsioRingRecordPeakCallback(void* buffer, int bytes, int channels, int format);
