// analyser/TfConversion.cpp — transfer function to impulse response.
#include "analyser/TfConversion.h"

#include "core/SampleBuffers.h"
#include "dsp/Fft.h"

#include <algorithm>

// Collects the parameters of a conversion and turns a packed spectrum into an impulse response
// inside the document's own sample array. The single-channel settings are the dual-channel ones
// with another record kind and onset placement switched on. The conversion transforms and scales,
// fills the header and rotates the record last.
ImpulseConversion DualChannelConversion(float cal, int n, int sampleRate, int micInUse, float sensitivity,
                                        int averages, int genType, int genVariant) {
    ImpulseConversion c;
    // Dividing by n makes up for the unscaled inverse transform; n = 0 gives 0 instead of a
    // division by zero.
    c.Scale = n > 0 ? cal / float(n) : 0.0f;
    c.RecordKind = kRecordDualChannelResponse;
    c.Rotation = 300;
    c.SampleRate = sampleRate;
    c.MicInUse = micInUse;
    c.Sensitivity = micInUse ? sensitivity : 1.0f;
    c.Averages = averages;
    c.GenType = genType;
    c.GenVariant = genVariant;
    return c;
}

ImpulseConversion SingleChannelConversion(float cal, int n, int sampleRate, int micInUse, float sensitivity,
                                          int averages, int genType, int genVariant) {
    ImpulseConversion c = DualChannelConversion(cal, n, sampleRate, micInUse, sensitivity, averages, genType, genVariant);
    c.RecordKind = kRecordImpulseResponse;
    c.PlaceOnset = true;
    return c;
}

void ConvertSpectrumToImpulseResponse(const float* H, int n, const ImpulseConversion& c, RtaDocData& doc) {
    // A power of two shares no bit with its predecessor: 4096 & 4095 is 0. Other lengths return
    // with the document untouched.
    if (n < 4 || n > kPirMaxSamples || (n & (n - 1)) != 0)
        return;
    float* x = doc.Samples;
    std::copy(H, H + n, x);
    // The first two slots are not taken from H. With n = 8 the second repeats x[6].
    x[0] = 0;
    x[1] = x[n - 2];
    RealIfft(x, n);
    for (int i = 0; i < n; ++i)
        x[i] *= c.Scale;

    PirHeader& h = doc.Header;
    h.SampleRateKHz = float(c.SampleRate) / 1000.0f;
    h.SampleRate = c.SampleRate;
    h.NumSamples = n;
    h.InputDevice = c.MicInUse;
    h.Sensitivity = c.Sensitivity;
    h.RecordKind = c.RecordKind;
    h.MeasuredFlag = 0;
    h.NumAverages = c.Averages;
    h.DualChFilter = 0;
    h.ExcitationType = c.GenType;
    h.ExcitationVariant = c.GenVariant;
    if (!c.PlaceOnset) {
        RotateArrayRight(x, n, c.Rotation);
        return;
    }
    const int onset = FindPeakOnset(x, n, 10);
    // Onset 100 needs a shift of 200; onset 1000 with n = 4096 wraps round with 3396, as 1000 +
    // 3396 - 4096 = 300.
    const int shift = onset <= c.Rotation ? c.Rotation - onset : n - onset + c.Rotation;
    if (shift % n != 0)
        RotateArrayRight(x, n, shift % n);
}
