// analyser/TfConversion.h — a measured transfer function turned into an impulse response
// in the document, shared by the transfer-function views (no wx).
#pragma once

#include "core/RtaDocData.h"

// How a view turns its spectrum into a record: the factor on the inverse transform, the
// record kind and the samples by which time zero is moved into the record, and the
// measurement the header describes.
struct ImpulseConversion {
    float Scale = 1;     // multiplies the unscaled inverse transform
    int RecordKind = kRecordDualChannelResponse;
    int Rotation = 300;  // circular shift to the right, so negative times precede zero
    // Instead of shifting by Rotation, move the response's onset (FindPeakOnset, a tenth of
    // the peak) onto sample Rotation, whatever the delay the measurement saw.
    bool PlaceOnset = false;
    int SampleRate = 48000;
    int MicInUse = 0;
    float Sensitivity = 1; // V/Pa
    int Averages = 1;
    int GenType = 0;
    int GenVariant = 0;
};

// The dual-channel view's conversion: the voltage ratio of measured to reference channel,
// kind 2, time zero at sample 300.
ImpulseConversion DualChannelConversion(float cal, int n, int sampleRate, int micInUse, float sensitivity,
                                        int averages, int genType, int genVariant);

// The single-channel view's conversion: the voltage ratio of the device's output to the
// power amplifier's, kind 1, the onset on sample 300.
ImpulseConversion SingleChannelConversion(float cal, int n, int sampleRate, int micInUse, float sensitivity,
                                          int averages, int genType, int genVariant);

// Writes the impulse response of the packed spectrum H (n floats, RealFft packing) into
// the document's first n samples and fills its header. The caller has emptied the
// document first (its new-document reset); the other header fields keep that reset's
// values. n is a power of two no larger than the document's record.
void ConvertSpectrumToImpulseResponse(const float* H, int n, const ImpulseConversion& c, RtaDocData& doc);
