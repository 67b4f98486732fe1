// bench/startup/ProgramApps.h — the three programs' application objects, made as each
// program's main makes them (each in a file of its own: every application header declares
// the toolkit's wxGetApp for its own class).
#pragma once

class wxApp;

wxApp* MakeKelvoApp();
wxApp* MakeDunxApp();
wxApp* MakeTarviApp();
