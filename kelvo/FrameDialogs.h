// kelvo/FrameDialogs.h — hands Kelvo's main frame the openers of its Setup dialogs; the
// program calls it once before the frame is built.
#pragma once

void RegisterKelvoFrameDialogs();
