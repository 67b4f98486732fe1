// audio/WaveLayer.h — the wave layer: one output and one input PCM device, each with a
// ring of buffers, a done list and a worker thread that hands every finished buffer to
// the engine's callback and gives it back to the device.
#pragma once

#include "audio/SoundEngineState.h"

#include <string>

class PcmBackend;

void WdmSetExtensibleFormat(int on);
void WdmSetCallbackMode(int mode); // values <= 0 are ignored
void WdmSetBufferFrames(int frames); // below 512 becomes 512
void WdmSetBufferCount(int count);   // below 2 becomes 2
int WdmGetBufferFrames();
int WdmGetBufferCount();
void WdmSetInputDevice(int device);
void WdmSetOutputDevice(int device);
int WdmGetInputDevice();
int WdmGetOutputDevice();
std::string WdmGetErrorText();

// Devices present (the settings loader compares the stored numbers with these).
int WdmGetNumInputDevices();
int WdmGetNumOutputDevices();

int WdmQueryOutputFormat(int channels, int format, int rate, int mask);
int WdmQueryInputFormat(int channels, int format, int rate, int mask);

int WdmOpenPlay(int channels, int format, int rate, SoundBufferCallback callback, int mask);
int WdmStartPlay();  // 0 started, else an error code
int WdmRefillPlay(); // 1 when every buffer was filled again before a start
int WdmIsPlayOpen();
int WdmClosePlay();

int WdmOpenRecord(int channels, int format, int rate, SoundBufferCallback callback, int mask);
int WdmStartRecord(); // 1 started, 0 failed
int WdmIsRecordOpen();
int WdmCloseRecord();

// What the device granted at the last open of a direction (period and device buffer).
void WdmGetGrantedFrames(bool capture, int& periodFrames, int& bufferFrames);

// The device side; the system's ALSA devices unless a test installs its own (nullptr
// restores ALSA). Only while both directions are closed.
void WdmSetBackend(PcmBackend* backend);
