// bench/startup/TarviApp.cpp — Tarvi's application object.
#include "bench/startup/ProgramApps.h"
#include "steppedsine/TarviApp.h"

wxApp* MakeTarviApp() { return new CTarviApp; }
