// audio/AsioWrapper.h — play and record primitives over the one float stream of the stream
// driver: it opens with the side asked for first, the other side joins it when asked for,
// and the sides detach independently.
#pragma once

#include "audio/SoundEngineState.h"

#include <string>

// Chooses the server of that name. Every open looks the name up in the list of servers as it
// is then (servers that start or stop meanwhile move the others in it); a chosen server that
// has gone is refused at the open ("The sound server NAME is not running."), never replaced by
// the one now at its place. An empty name chooses none, and every open is refused.
void AsioSetDevice(const std::string& serverName, int inputFirstChannel, int outputFirstChannel);
int AsioOpenPlay(int channels, int format, int rate, SoundBufferCallback callback);
int AsioOpenRecord(int channels, int format, int rate, SoundBufferCallback callback);
int AsioClosePlay();
int AsioCloseRecord();
// While kept (during a stepped run), a stream whose output and input have both closed stays
// on its server, idle: the client, its ports and connections remain, the output plays
// silence and the input is not read. The next open on the same server at the same rate,
// channel count and first channels takes it up again; its sides then run from their starts.
// Any other open, a change of device, a server that went away or changed its rate while
// idle, and the end of keeping close the idle stream for good. One whose server the stream's
// watchdog found not answering (its cycles stood still for JackClient::kAnswerWaitMs) is
// given up without waiting on the server; no open waits for a cycle to judge it.
void AsioKeepStream(bool keep);
void AsioCloseIdleStream();
// The program ends: its streams close and the client it held on its server goes.
void AsioShutdown();
// Whether closing the stream's sides now would leave it running on its server.
bool AsioCloseKeepsStream();
// A stepped run's tones placed by the server's frames, as the wave layer places them on its
// kept devices: the output's frames are numbered on the server's frame clock
// (AsioGetPlayFramesFilled: the frame past the block its callback fills now); its caller tells
// where its tone ended before it closes; while the kept stream runs with no output, the next
// output's start can be placed a number of frames after that end, inside a cycle, and an input
// taken up with it captures from that same frame.
bool AsioPlayContinuesStream();
void AsioNotePlayToneEnd(long long frame);
bool AsioPlayStartPlacedByFrames();
void AsioSchedulePlayStart(long long framesAfterToneEnd);
long long AsioGetPlayFramesFilled();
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
// Whether the stream's server still calls it: true while no stream runs, or when a cycle
// comes within a late cycle's time. A window that waits for the stream to end a block need
// not wait for one that stopped: it ends the run at once, and the loss is said once the
// server's wait is over. GUI thread.
bool AsioStreamAnswers();
// Reachable servers (the settings loader's count of stream drivers).
int AsioGetDriverCount();
