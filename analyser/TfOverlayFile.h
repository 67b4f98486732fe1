// analyser/TfOverlayFile.h — the .ovf file of a transfer-function overlay and the overlay
// of the dual-channel mode (no wx).
#pragma once

#include "analyser/SpectrumOverlay.h"

#include <iosfwd>

// Writes the overlay as a version-257 .ovf file (the reserved field carries df). False
// when there is no overlay or the stream fails.
bool WriteOvf(const CSpectrumOverlay& overlay, std::ostream& out);

// Reads an .ovf file (version 256 or 257; any fourth signature byte). The whole file is
// read and checked aside and the overlay replaced only then; a refusal shows its message
// and leaves the overlay as it was. Accepted: a power-of-two N of the transfer-function
// lengths, positive finite rate, sensitivity and factor, a bin width that agrees with
// them, and N/2 finite non-negative power values.
bool ReadOvf(CSpectrumOverlay& overlay, std::istream& in);

// The FFT lengths an .ovf may hold: those of the transfer-function modes.
inline constexpr int kMinOvfLength = 4096;
inline constexpr int kMaxOvfLength = 131072;

// The overlay of the dual-channel mode; it outlives the view.
CSpectrumOverlay& DualChannelOverlay();
// The overlay of the single-channel mode; it outlives the view.
CSpectrumOverlay& SingleChannelOverlay();
