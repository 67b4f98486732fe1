// platform/PcmDevice.h — one direction of a PCM sound device as the wave layer uses it,
// and the list of devices; the ALSA implementation lives in AlsaPcm.cpp.
#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

struct PcmFormatSpec {
    int channels = 2;
    int formatCode = 2; // 2 16-bit, 3 24-bit packed, 4 32-bit, 5 float; little-endian
    int rate = 48000;
};

// Results are 0 or a negative error number; ErrorText gives the system's text for it.
class PcmDevice {
public:
    virtual ~PcmDevice() = default;
    // periodFrames and bufferFrames are the wishes; they return what the device granted.
    virtual int Open(int deviceNumber, bool capture, const PcmFormatSpec& format,
                     int& periodFrames, int& bufferFrames) = 0;
    virtual int Start() = 0;
    // Moves up to `frames` frames (writes for playback, reads for capture), waiting at most
    // `timeoutMs` for the device in all. Returns the frames moved (fewer on a time-out) or an
    // error; an over- or underrun is -EPIPE (-ESTRPIPE after a suspend) and stays until
    // Recover, so that the caller decides how often a device may fail before it is given up.
    virtual int Transfer(void* data, int frames, int timeoutMs) = 0;
    // Makes the device ready to move frames again after Transfer's -EPIPE or -ESTRPIPE
    // (a capture is started again). 0 or the error that ended the recovery.
    virtual int Recover(int error) = 0;
    // For playback: how many of the frames written the device has not played yet; for
    // capture: how many frames it has captured that were not read yet; in `frames`. 0, or
    // an error when the device cannot tell. Called between transfers.
    virtual int Delay(long& frames)
    {
        frames = 0;
        return -ENOSYS;
    }
    // Delay, with the moment the device says it stood so: its own stamp on the steady
    // (monotonic) clock in nanoseconds, read together with the delay; 0 when it gives none.
    virtual int DelayAt(long& frames, long long& stampNs)
    {
        stampNs = 0;
        return Delay(frames);
    }
    // Links this capture with `playback`, the other direction of the same card, both opened and
    // neither running yet, so that the device starts them at one frame: the playback's start
    // starts the capture with it. 0 when linked; an error where the device does not allow it
    // (another card, a sound server's plugin, a direction running already), which is no
    // failure: the two then run unlinked. A Drop, a Recover or a Close of either, or a start of
    // the capture before the playback runs, undoes it and acts on that direction alone.
    virtual int LinkWith(PcmDevice& playback)
    {
        (void)playback;
        return -ENOSYS;
    }
    // How fast the device's clock runs against the system's: 1 for every real device. A test's
    // stand-in that plays faster than real time on purpose says how much faster, or 0 when it
    // keeps no clock at all and moves frames as fast as it is fed: the layer then holds its
    // transfers to no rate.
    virtual double ClockSpeed() const { return 1.0; }
    // Stops the device at once and discards what it holds (frames queued for playback,
    // frames captured and not yet read); it stays open and ready for the next Start or
    // first playback write. Not to be called while a Transfer is running.
    virtual int Drop() = 0;
    // Closes the device (what it still holds is discarded): 0 or the close's error.
    virtual int Close() = 0;
};

class PcmBackend {
public:
    virtual ~PcmBackend() = default;
    virtual int DeviceCount(bool capture) = 0;
    virtual std::string DeviceName(int deviceNumber, bool capture) = 0;
    // 0 when the device takes the format as it is (no rate conversion), else an error.
    virtual int Query(int deviceNumber, bool capture, const PcmFormatSpec& format) = 0;
    virtual std::unique_ptr<PcmDevice> CreateDevice() = 0;
    virtual std::string ErrorText(int error) = 0;
    // True when the device is a sound server's plugin: the server may convert whatever rate
    // it is given, although the device is asked for none. `onlyRate` is then the one rate
    // the device takes when its parameters allow no other, else 0.
    virtual bool IsServerPlugin(int /*deviceNumber*/, bool /*capture*/, int& onlyRate)
    {
        onlyRate = 0;
        return false;
    }
    // What IsServerPlugin finds, and, where the plugin's server can be asked for the rate it
    // runs at without the device, how to ask it: the judgement opens the device, which on a
    // server makes a stream, so it is made once and the server asked at each run.
    struct ServerPluginJudgement {
        // False when the device could not be opened to be judged: it is judged again later.
        bool made = true;
        bool plugin = false;
        int onlyRate = 0;
        // The server's rate as the server says it at the moment, 0 when it cannot be learned;
        // empty where the server is known only through its plugin.
        std::function<int()> serverRate;
    };
    virtual ServerPluginJudgement JudgeServerPlugin(int deviceNumber, bool capture)
    {
        ServerPluginJudgement judgement;
        judgement.plugin = IsServerPlugin(deviceNumber, capture, judgement.onlyRate);
        return judgement;
    }
};

// Devices are numbered "default" first, then the system's PCM hints for that direction.
PcmBackend& AlsaPcmBackend();
