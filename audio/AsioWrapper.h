// audio/AsioWrapper.h — play and record primitives over the one duplex float stream of
// the stream driver: the output and input sides attach to it and detach independently.
#pragma once

#include "audio/SoundEngineState.h"

#include <string>

// Chooses the server of that name. Every open looks the name up in the list of servers as it
// is then (servers that start or stop meanwhile move the others in it); a chosen server that
// has gone is refused at the open ("Requested output device is invalid."), never replaced by
// the one now at its place. An empty name chooses none, and every open is refused.
void AsioSetDevice(const std::string& serverName, int inputFirstChannel, int outputFirstChannel);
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
