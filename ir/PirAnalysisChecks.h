// ir/PirAnalysisChecks.h — what the view's intelligibility and modulation-transfer commands
// ask of a response before their windows open, and the messages that refuse it (no wx).
#pragma once

#include <string>

struct PirHeader;

// The message refusing the command's analysis of an impulse response, or empty when the
// window may open: STI, RASTI and STITEL need a logarithmic sweep, speech noise, or more
// than one average; STIPA also refuses the female 2011 speech noise; the modulation
// transfer needs at least one second. Other commands ask nothing here.
std::string PirAnalysisRefusal(int command, const PirHeader& header);
