// ir/PirAnalysisOpeners.h — the analysis windows of the folders above that the
// impulse-response view opens from its commands: the program registers one opener a
// command at start, and the view runs it after the command's own checks.
#pragma once

class CPirView;

using PirAnalysisOpener = void (*)(CPirView* view);

// nullptr removes the command's opener.
void SetPirAnalysisOpener(int command, PirAnalysisOpener opener);
PirAnalysisOpener GetPirAnalysisOpener(int command);
bool HasPirAnalysisOpener(int command);
