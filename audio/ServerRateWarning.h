// audio/ServerRateWarning.h — the warning, before a run, that a device which is a sound
// server's plugin may convert the measurement's sample rate.
#pragma once

class PcmBackend;

// Warns when device `deviceNumber` of `backend` is a sound server's plugin that may convert
// `rate` (it does not take that rate alone); once per device and rate in a program run, so
// that runs repeated at one rate are not interrupted again. The run goes on either way.
void WarnIfServerMayConvertRate(PcmBackend& backend, int deviceNumber, bool capture, int rate);
