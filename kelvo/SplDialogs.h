// kelvo/SplDialogs.h — hands the main frame the openers of the sound level meters; the program
// calls it once before the frame is built.
#pragma once

void RegisterKelvoSplDialogs();
