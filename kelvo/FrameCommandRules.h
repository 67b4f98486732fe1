// kelvo/FrameCommandRules.h — the arithmetic and checks behind the main frame's commands:
// the delay edits' texts, the pre-delay taken from cursor and marker, and the graph-style
// flags written into every graph's settings (no wx).
#pragma once

#include "core/GraphColors.h"

#include <string>

// The bar edits read at most their first 11 characters.
inline constexpr int kDelayEditChars = 11;

// "Delay(ms)": only digits and '.'; "PreDelay (ms)": digits, '.' and '-'. An empty text
// passes (it reads as 0), so clearing the edit to type a new value asks nothing.
bool IsPositiveNumberText(const std::string& text);
bool IsSignedNumberText(const std::string& text);
// The value of a text that passed its check, through single precision as the records keep it.
float DelayEditValue(const std::string& text);

// The pre-delay in ms that puts the marker's sample at time zero.
float PreDelayFromMarker(int cursor, int marker, int sampleRate);

// "Apply to all graphs": the thick-line flag and the thick-grid flag, each into its own field
// of every graph's settings record; the room-parameter graph, which keeps one flag, takes the
// line flag.
void ApplyThickFlagsToAllGraphs(int thickLines, int thickGrid);

// After the desktop's colours change: the margin takes the button face, the label and title
// texts the button text, and the accent text too unless that is black, which is replaced by
// a dark red so the accent stays apart.
void TakeSystemColors(GraphColors& set, ColorRef buttonFace, ColorRef buttonText);
