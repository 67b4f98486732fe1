// tests/ir/AudioTestSupport.cpp — the sound-server, simulator, message-log and
// in-process loopback helpers of the audio tests, built once more into the measurement
// tests so that both drive the engine the same way.
#include "../audio/JackTestSupport.cpp"
#include "../audio/LoopbackPcm.h"
#include "../audio/MessageLog.cpp"
