// impedance/ReferenceLevelCheck.h — what the two input channels' levels say about the leads
// (exchanged, the loudspeaker lead off, no drive at all), one decision for the stepped sine and
// the FFT measurements, and the words each warns with.
#pragma once

namespace dunx {

inline constexpr const char* kExchangeInputChannelsText = "Warning: Maybe you need to exchange input channels";
// The silent channels' words say what to check: the loudspeaker channel alone silent is its
// sense lead off, both silent the drive missing.
inline constexpr const char* kNoLoudspeakerSignalText =
    "Warning: No signal on the loudspeaker channel: check the sense lead to the loudspeaker";
inline constexpr const char* kNoInputSignalText =
    "Warning: No signal on either input channel: check the amplifier and the generator output";

enum class InputLeads { Fine, Exchanged, LoudspeakerSilent, BothSilent };

// The words a verdict warns with; nullptr when the leads are fine.
const char* InputLeadsText(InputLeads verdict);

// The reference channel carries the whole drive of the divider and the loudspeaker channel only
// the part across the loudspeaker, so a reference at or below the loudspeaker's level is wrong:
// the leads are exchanged, or the reference lead carries nothing (which the divider would read
// as a short). Levels are compared as the measurement uses them, after the channel calibration.
inline bool ReferenceNotLouder(double referenceLevel, double loudspeakerLevel) {
    return referenceLevel <= loudspeakerLevel;
}

// A channel that does not carry the excitation says more than any level comparison: with neither
// carrying it the drive is missing (amplifier off, both channels silent), and with only the
// loudspeaker's missing its lead is off (the divider would read a clean short). Otherwise the
// level comparison decides.
InputLeads JudgeInputLeads(double referenceLevel, bool referenceCarries, double loudspeakerLevel,
                           bool loudspeakerCarries);

// Which bins a frame's excitation fills, each with a size of its own that the excitation keeps
// from frame to frame: the multitone's tones, every bin of periodic pseudo-noise. Continuous
// noise and a sine fill none so (Unknown): a channel's own noise has sizes as irregular as
// theirs, so their channels are judged against each other (below).
struct FrameExcitation {
    enum class Kind { Unknown, EveryBin, Bins };
    Kind kind = Kind::Unknown;
    const int* bins = nullptr;  // Bins: `count` bin numbers, ascending
    int count = 0;
};

// One frame of the FFT measurements: the two packed spectra of n points (RealFft), the right
// one multiplied by `rightCalibration` (packed alike, nullptr when the measurement applies
// none), as the impedance takes it. Levels are the power over every bin but DC and Nyquist,
// which an input's offset fills and no excitation uses. A channel carries a known excitation
// when its excited bins are as regular as the excitation makes them: a smooth chain keeps
// their sizes close from bin to bin, while noise alone gives them Rayleigh-distributed sizes.
// Under an excitation of unknown bins both channels carry it when they follow each other, as a
// divider's two channels do over neighbouring bins; when they do not, only a channel well above
// the other carries it, and one at a noise floor like the other's is silent.
InputLeads JudgeSpectraInputLeads(const float* leftSpectrum, const float* rightSpectrum, int n, int refChannel,
                                  const float* rightCalibration, const FrameExcitation& excitation);

}  // namespace dunx
