// bench/startup/DunxApp.cpp — Dunx's application object.
#include "bench/startup/ProgramApps.h"
#include "dunx/DunxApp.h"

wxApp* MakeDunxApp() { return new CDunxApp; }
