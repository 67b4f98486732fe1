// audio/AudioDevicesDlgModel.h — what the audio devices dialog lists, holds and decides,
// in numbers and texts (no wx): the driver, device and channel-pair lists, the
// calibration values with their range checks, and what OK writes back.
#pragma once

#include "audio/CalibrationFile.h"
#include "audio/SoundStream.h"
#include "platform/JackClient.h"

#include <string>
#include <vector>

struct DeviceSettings;
struct GeneratorSettings;

// What the dialog asks of the machine: the wave devices of each direction and the
// stream drivers (sound servers).
class AudioDeviceSource {
public:
    virtual ~AudioDeviceSource() = default;
    virtual std::vector<std::string> WaveDeviceNames(bool capture) = 0;
    virtual int DriverCount() = 0;
    virtual bool DriverName(int driver, std::string& name) = 0;
    // Throws CSoundErrorEx as the stream's probe does; probed is false when it failed.
    virtual SoundDeviceInfo ProbeDriver(int driver) = 0;
    // Opens the driver's control panel; false with the stream's error text on failure.
    virtual bool ShowDriverControlPanel(int driver, std::string& error) = 0;
    // What the process knows of the server `name`; a source that knows nothing of servers
    // has none running.
    virtual JackClient::ServerState ServerState(const std::string&) { return JackClient::ServerState::Absent; }
};

// The machine's devices through the wave layer's device list and the stream object.
AudioDeviceSource& MachineAudioDevices();

class AudioDevicesModel;

// The program whose device record the dialog edits. Each program keeps its own record; the
// dialog sees it in the shape of the application core's DeviceSettings.
class AudioDeviceRecords {
public:
    virtual ~AudioDeviceRecords() = default;
    virtual int DialogId() const = 0;
    // Only the program that waits for its converters to settle offers that choice.
    virtual bool HasTransientTime() const = 0;
    virtual DeviceSettings Devices() const = 0;
    // OK: the model's choice into the program's record, and the driver into the engine.
    virtual void Store(const AudioDevicesModel& model) = 0;
};

// The application core's DeviceSettings (and the generator's sample format).
AudioDeviceRecords& CoreAudioDeviceRecords();

// One checked value of the dialog: its control, the range OK accepts, and where it lives.
struct AudioDevicesField {
    int controlId;
    float min;
    float max;
    float CalibrationRecord::*value;
};
// In the order OK checks them.
const std::vector<AudioDevicesField>& AudioDevicesFields();

// OK's refusal of a left full scale and difference that give the right input's full scale
// `rightMv`, out of its range.
std::string RightFullScaleMessage(float rightMv);

// Formats a value for its edit control and parses it back ("C" locale, whole text).
std::string FormatFieldValue(float value);
bool ParseFieldValue(const std::string& text, float* value);

// The first driver: the ALSA devices (the stored driver number 0 still means them).
inline constexpr const char* kAlsaDriverName = "ALSA - sound card devices";
inline constexpr const char* kNotDetected = "Not detected";
// The channel lists of a server that does not answer.
inline constexpr const char* kNotAnswering = "Not answering";
// What a list reads while the machine has not answered yet.
inline constexpr const char* kLookingItem = "Looking\u2026";
// The driver list's entry for the stored server while it is not listed: it does not run, no
// longer runs, or does not answer.
std::string NotRunningServerLabel(const std::string& server,
                                  JackClient::ServerState state = JackClient::ServerState::Absent);
// The channel lists of a server whose probe waited on another server `heldBy`, in `state`.
std::string HeldByServerItem(const std::string& heldBy, JackClient::ServerState state);
// "0 ms" .. "2400 ms"; the index is ADDAtransientsIdx.
std::vector<std::string> TransientTimeItems();
// "16-bit", "24-bit", "32-bit", "Float"; the index is PcmFormat - 2.
std::vector<std::string> WaveFormatItems();
// Channel pairs "1 / 2", "3 / 4", ... for `channels` channels: a pair for every even
// channel index below the count, so an odd count ends with a pair whose second channel
// does not exist.
std::vector<std::string> ChannelPairItems(unsigned channels);

class AudioDevicesModel {
public:
    // Copies the device settings the dialog edits.
    explicit AudioDevicesModel(const DeviceSettings& devices);

    // Fills the driver list and the device or channel-pair lists of the stored driver, and
    // sets which combos are enabled.
    void InitDialog(AudioDeviceSource& source);
    // The driver combo's choice: refills the device or channel lists.
    void SelectDriver(AudioDeviceSource& source, int driver);

    // The lists before the machine has answered (asking it may take seconds): the sound card
    // devices and the stored server under its stored name, selected as stored, and the device
    // lists looking. Until the answer is taken, OK keeps the stored driver, server and channels
    // exactly as they are.
    void ShowLooking();
    // The driver combo's choice while its devices are being asked for: selected, its device
    // lists looking, and OK keeping the stored choice until the answer is taken.
    void ShowLookingForDriver(int driver);
    // The answer: the driver, device and channel lists of `answered` (a copy of this model that
    // ran InitDialog or SelectDriver), with their selections. What the user typed meanwhile stays.
    void TakeDeviceLists(const AudioDevicesModel& answered);
    // False from ShowLooking or ShowLookingForDriver until TakeDeviceLists.
    bool DeviceListsKnown() const { return deviceListsKnown_; }
    void SetUseMic(bool use);

    // The sound card devices first, then the servers running; a server the settings choose
    // by name that is not listed comes last, labelled as the process knows it (not running,
    // no longer running, not answering), and stays selected.
    void FillDriverList(AudioDeviceSource& source);
    void FillWdmDevices(AudioDeviceSource& source);
    void FillAsioChannels(AudioDeviceSource& source, int driverIndex);

    // The calibration values that a ".cal" file holds. Loading one brings an integer
    // outside its meaning back into it: the microphone is used for any non-zero value, a
    // channel other than 0 or 1 is the left one.
    CalibrationRecord Calibration() const { return calibration_; }
    void SetCalibration(const CalibrationRecord& record);

    // Checks every value against its range in the order of AudioDevicesFields, then the right
    // channel's full scale that OK derives from the left one and the difference; returns the
    // control of the first failure with its message, or 0.
    int CheckRanges(std::string* message) const;
    // Writes the choice into the settings and hands it to the engine (OK, after the checks).
    void Apply(DeviceSettings* devices, GeneratorSettings* generator) const;

    const std::vector<std::string>& Drivers() const { return drivers_; }
    const std::vector<std::string>& Inputs() const { return inputs_; }
    const std::vector<std::string>& Outputs() const { return outputs_; }
    int Driver() const { return driver_; }
    int Input() const { return input_; }
    int Output() const { return output_; }
    void SetInput(int index) { input_ = index; }
    void SetOutput(int index) { output_ = index; }
    int WaveFormat() const { return waveFormat_; }
    void SetWaveFormat(int index) { waveFormat_ = index; }
    int TransientIndex() const { return transientIndex_; }
    void SetTransientIndex(int index) { transientIndex_ = index; }
    bool UseMic() const { return calibration_.UseMic != 0; }
    int MicChannel() const { return calibration_.MicChannel; }
    void SetMicChannel(int channel) { calibration_.MicChannel = channel; }
    float& Value(float CalibrationRecord::*field) { return calibration_.*field; }
    bool WaveFormatEnabled() const { return driver_ == 0; }
    // The driver combo answers only once the machine has listed its drivers.
    bool DriverChoiceEnabled() const { return driversKnown_; }
    bool MicChannelEnabled() const { return calibration_.UseMic != 0; }

private:
    void FillDevicesOfDriver(AudioDeviceSource& source);

    CalibrationRecord calibration_;
    int driver_;
    int input_ = 0;
    int output_ = 0;
    int waveFormat_;
    int transientIndex_;
    // The stored choices, against which the lists pick their selections.
    int storedInput_;
    int storedOutput_;
    int storedAsioInput_;
    int storedAsioOutput_;
    int storedDriverType_;
    int storedAsioDevice_;
    std::string storedServerName_;
    int absentServer_ = -1;  // the driver list's entry of the stored server not running, or -1
    bool driversKnown_ = true;      // the driver list is the machine's
    bool deviceListsKnown_ = true;  // ... and so are the selected driver's device lists
    std::vector<std::string> drivers_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
};
