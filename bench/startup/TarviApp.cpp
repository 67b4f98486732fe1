// bench/startup/TarviApp.cpp — Tarvi's application object.
#include "bench/startup/ProgramApps.h"
#include "tarvi/TarviApp.h"

wxApp* MakeTarviApp() { return new CTarviApp; }
