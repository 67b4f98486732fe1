// dsp/GeneratorOutput.h — the playback operations the signal generator asks of the audio engine,
// behind a small interface so that the generator runs and is tested without a device.
#pragma once

class GeneratorOutput {
public:
    virtual ~GeneratorOutput() = default;
    virtual void CloseOutputIfOpen() = 0;
    // 0 when the output device takes the format (format: the engine's sample format code).
    virtual int QueryOutputFormat(int channels, int format, int rate) = 0;
    // The engine's composite operations: 1 when playback runs, 0 after they reported a failure.
    virtual int PlayNoise(int pink, int format, int channels, int rate) = 0;
    virtual int PlayLoop(int channels, int format, const float* signal, int length, int rate) = 0;
    virtual int PlayLoopWithMarker(int format, const float* signal, int length, int rate) = 0;
};

// Installs the engine's playback (the program does so at start-up) and returns the previous
// one. Without one, every format is refused, so GenerateSignal reports the device absent.
GeneratorOutput* SetGeneratorOutput(GeneratorOutput* output);
GeneratorOutput* GetGeneratorOutput();
