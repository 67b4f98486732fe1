// bench/startup/DunxApp.cpp — Dunx's application object.
#include "bench/startup/ProgramApps.h"
#include "impedance/DunxApp.h"

wxApp* MakeDunxApp() { return new CDunxApp; }
