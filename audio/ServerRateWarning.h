// audio/ServerRateWarning.h — the warning, before a run, that a device which is a sound
// server's plugin may convert the measurement's sample rate.
#pragma once

class PcmBackend;

// Warns when device `deviceNumber` of `backend` is a sound server's plugin whose server may
// convert `rate`: one that runs at another rate, or whose rate is not known, naming the
// server's rate where it is; once per device and rate in a program run, so that runs
// repeated at one rate are not interrupted again. Whether the device is a plugin is judged
// at its first open in the run; the server's rate is asked at each open not yet warned of.
// The run goes on either way.
void WarnIfServerMayConvertRate(PcmBackend& backend, int deviceNumber, bool capture, int rate);
