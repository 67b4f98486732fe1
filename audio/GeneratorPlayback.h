// audio/GeneratorPlayback.h — connects the signal generator to the audio engine.
#pragma once

// Makes GenerateSignal play through the engine's composite operations and gives the
// engine's sweep response measurement the generator's sweeps. Called once at start-up.
void InstallGeneratorPlayback();
