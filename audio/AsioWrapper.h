// audio/AsioWrapper.h — play and record primitives over the one duplex float stream of
// the stream driver: the output and input sides attach to it and detach independently.
#pragma once

#include "audio/SoundEngineState.h"

#include <string>

void AsioSetDevice(int driverIndex, int inputFirstChannel, int outputFirstChannel);
int AsioOpenPlay(int channels, int format, int rate, SoundBufferCallback callback);
int AsioOpenRecord(int channels, int format, int rate, SoundBufferCallback callback);
int AsioClosePlay();
int AsioCloseRecord();
int AsioStartPlay();   // always 0
int AsioStartRecord(); // always 1
int AsioStopPlay();
int AsioStopRecord();
int AsioIsPlayOpen();
int AsioIsRecordOpen();
int AsioGetBufferFrames();
int AsioGetLatency();
std::string AsioGetErrorText();
int AsioQueryFormat(int channels, int format, int rate, int mask);
// Reachable servers (the settings loader's count of stream drivers).
int AsioGetDriverCount();
