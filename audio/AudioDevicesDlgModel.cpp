// audio/AudioDevicesDlgModel.cpp — the audio devices dialog's lists, checks and OK.
#include "audio/AudioDevicesDlgModel.h"
#include "core/CalibrationRanges.h"

#include "audio/AsioWrapper.h"
#include "audio/CalibrationDlgModel.h"
#include "audio/SoundEngine.h"
#include "audio/StoredDeviceChoice.h"
#include "audio/WaveLayer.h"
#include "core/LevelLimits.h"
#include "core/SettingsRecords.h"
#include "platform/PcmDevice.h"
#include "ui/EditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>

namespace {

constexpr int kTransientSteps = 9; // 0 .. 2400 ms every 300 ms
constexpr int kWaveFormats = 4;

class MachineSource : public AudioDeviceSource {
public:
    std::vector<std::string> WaveDeviceNames(bool capture) override {
        PcmBackend& backend = AlsaPcmBackend();
        std::vector<std::string> names;
        const int count = backend.DeviceCount(capture);
        for (int i = 0; i < count; ++i)
            names.push_back(backend.DeviceName(i, capture));
        return names;
    }
    int DriverCount() override {
        {
            std::lock_guard<std::mutex> lock(listedMutex_);
            listed_.clear();
        }
        return static_cast<int>(GetSoundAsio().GetDeviceCount());
    }
    bool DriverName(int driver, std::string& name) override {
        if (driver < 0 || !GetSoundAsio().GetDriverName(static_cast<unsigned>(driver), name))
            return false;
        std::lock_guard<std::mutex> lock(listedMutex_);
        if (static_cast<std::size_t>(driver) >= listed_.size())
            listed_.resize(static_cast<std::size_t>(driver) + 1);
        listed_[static_cast<std::size_t>(driver)] = name;
        return true;
    }
    // The server probed is the one listed at that place, by its name: the server list may
    // have changed since the dialog showed it.
    SoundDeviceInfo ProbeDriver(int driver) override {
        std::string name;
        {
            std::lock_guard<std::mutex> lock(listedMutex_);
            if (driver >= 0 && static_cast<std::size_t>(driver) < listed_.size())
                name = listed_[static_cast<std::size_t>(driver)];
        }
        if (!name.empty())
            return GetSoundAsio().GetDeviceInfo(name);
        return GetSoundAsio().GetDeviceInfo(static_cast<unsigned>(std::max(driver, 0)));
    }
    bool ShowDriverControlPanel(int driver, std::string& error) override {
        CSoundAsio& stream = GetSoundAsio();
        if (stream.ShowControlPanel(static_cast<unsigned>(std::max(driver, 0))))
            return true;
        error = stream.GetErrorText();
        return false;
    }
    JackClient::ServerState ServerState(const std::string& name) override { return JackClient::StateOf(name); }

private:
    // The dialog asks from a worker thread, and a test or a closed dialog's worker may still be
    // asking from another.
    std::mutex listedMutex_;
    std::vector<std::string> listed_;  // the names DriverName gave, at their places
};

// A stored channel offset as a pair index; one that is not below half the driver's
// channel count of its direction (or negative) is the first pair.
int PairSelection(int offset, unsigned channels) {
    const int pair = offset / 2;
    return offset >= 0 && pair < static_cast<int>(channels / 2) ? pair : 0;
}

CalibrationRecord Normalised(CalibrationRecord r) {
    r.UseMic = r.UseMic != 0 ? 1 : 0;
    r.MicChannel = r.MicChannel == 1 ? 1 : 0;
    return r;
}

}  // namespace

AudioDeviceSource& MachineAudioDevices() {
    static MachineSource source;
    return source;
}

namespace {

class CoreRecords : public AudioDeviceRecords {
public:
    int DialogId() const override { return 132; }
    bool HasTransientTime() const override { return true; }
    DeviceSettings Devices() const override { return *GetDeviceSettings(); }
    void Store(const AudioDevicesModel& model) override { model.Apply(GetDeviceSettings(), GetGeneratorSettings()); }
};

}  // namespace

AudioDeviceRecords& CoreAudioDeviceRecords() {
    static CoreRecords records;
    return records;
}

const std::vector<AudioDevicesField>& AudioDevicesFields() {
    // The ranges are the calibration record's, which its reader and the calibration share.
    auto field = [](int controlId, float CalibrationRecord::*value) {
        const CalibrationRange range = CalibrationRangeOf(value);
        return AudioDevicesField{controlId, range.min, range.max, value};
    };
    static const std::vector<AudioDevicesField> fields = {
        field(1031, &CalibrationRecord::ExtLeftGain),
        field(1026, &CalibrationRecord::LineInFSmV),
        field(1027, &CalibrationRecord::MicSens),
        field(1034, &CalibrationRecord::PowerAmpGain),
        field(1033, &CalibrationRecord::LineOutFSmV),
        field(1037, &CalibrationRecord::ExtRightGain),
        field(1304, &CalibrationRecord::LRdiffdB),
    };
    return fields;
}

std::string RightFullScaleMessage(float rightMv) {
    // snprintf follows the process locale; the dialogs always show a point.
    const auto number = [](double value, const char* format) {
        char text[40];
        std::snprintf(text, sizeof text, format, value);
        for (char* c = text; *c; ++c)
            if (*c == ',') *c = '.';
        return std::string(text);
    };
    return "The right input's full scale these give, " + number(rightMv, "%.6g") + " mV, is out of range (" +
           number(kInputFullScaleRange.min, "%g") + " to " + number(kInputFullScaleRange.max, "%g") + " mV)!";
}

std::string FormatFieldValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

bool ParseFieldValue(const std::string& text, float* value) {
    double parsed = 0;
    if (!ParseNumberEdit(text, &parsed))
        return false;
    // A finite number beyond the float range is as unreadable as a word.
    if (std::isfinite(parsed) && std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    *value = static_cast<float>(parsed);
    return true;
}

std::vector<std::string> TransientTimeItems() {
    std::vector<std::string> items;
    for (int i = 0; i < kTransientSteps; ++i)
        items.push_back(std::to_string(300 * i) + " ms");
    return items;
}

std::string NotRunningServerLabel(const std::string& server, JackClient::ServerState state) {
    switch (state) {
    case JackClient::ServerState::NotAnswering: return server + " (not answering)";
    case JackClient::ServerState::Gone: return server + " (no longer running)";
    default: return server + " (not running)";
    }
}

std::string HeldByServerItem(const std::string& heldBy, JackClient::ServerState state) {
    return "Not listed while " + heldBy +
           (state == JackClient::ServerState::NotAnswering ? " does not answer" : " is in use");
}

std::vector<std::string> WaveFormatItems() { return {"16-bit", "24-bit", "32-bit", "Float"}; }

std::vector<std::string> ChannelPairItems(unsigned channels) {
    std::vector<std::string> items;
    for (unsigned first = 0; first < channels; first += 2)
        items.push_back(std::to_string(first + 1) + " / " + std::to_string(first + 2));
    return items;
}

AudioDevicesModel::AudioDevicesModel(const DeviceSettings& d)
    : driver_(d.DeviceDriverType),
      waveFormat_(d.PcmFormat - 2),
      transientIndex_(d.ADDAtransientsIdx),
      storedInput_(d.InpDeviceNum),
      storedOutput_(d.OutDeviceNum),
      storedAsioInput_(d.AsioInpOffset),
      storedAsioOutput_(d.AsioOutOffset),
      storedDriverType_(d.DeviceDriverType),
      storedAsioDevice_(d.AsioDeviceNum),
      storedServerName_(d.AsioDeviceName) {
    calibration_.LineInFSmV = d.LineInFSmV;
    calibration_.LineOutFSmV = d.LineOutFSmV;
    calibration_.LRdiffdB = d.LRdiffdB;
    calibration_.ExtLeftGain = d.ExtLeftGain;
    calibration_.ExtRightGain = d.ExtRightGain;
    calibration_.PowerAmpGain = d.PowerAmpGain;
    calibration_.MicSens = d.MicSens;
    calibration_.UseMic = d.UseMic;
    calibration_.MicChannel = d.MicChannel;
    calibration_ = Normalised(calibration_);
    // A stored format or settling index that no list entry shows is brought to the
    // nearest one, so that the combos always show what OK will store.
    waveFormat_ = std::clamp(waveFormat_, 0, kWaveFormats - 1);
    transientIndex_ = std::clamp(transientIndex_, 0, kTransientSteps - 1);
}

void AudioDevicesModel::FillDriverList(AudioDeviceSource& source) {
    drivers_.assign(1, kAlsaDriverName);
    const int count = source.DriverCount();
    for (int i = 0; i < count; ++i) {
        std::string name;
        if (!source.DriverName(i, name))
            break;
        drivers_.push_back(name);
    }
    // A server stored by name is found by name (the list's order changes as servers start
    // and stop). One that is not running is still the user's server, as at the start: it
    // gets an entry of its own at the end, selected, so that OK does not trade it for the
    // sound card.
    absentServer_ = -1;
    if (driver_ > 0 && !storedServerName_.empty()) {
        driver_ = static_cast<int>(std::find(drivers_.begin() + 1, drivers_.end(), storedServerName_) - drivers_.begin());
        if (driver_ == static_cast<int>(drivers_.size())) {
            absentServer_ = driver_;
            drivers_.push_back(NotRunningServerLabel(storedServerName_, source.ServerState(storedServerName_)));
        }
    }
    if (driver_ < 0 || driver_ >= static_cast<int>(drivers_.size()))
        driver_ = 0;
}

void AudioDevicesModel::FillWdmDevices(AudioDeviceSource& source) {
    outputs_ = source.WaveDeviceNames(false);
    inputs_ = source.WaveDeviceNames(true);
    input_ = ClampedWaveDeviceNumber(storedInput_, static_cast<int>(inputs_.size()));
    output_ = ClampedWaveDeviceNumber(storedOutput_, static_cast<int>(outputs_.size()));
}

void AudioDevicesModel::FillAsioChannels(AudioDeviceSource& source, int driverIndex) {
    inputs_.clear();
    outputs_.clear();
    SoundDeviceInfo info;
    try {
        info = source.ProbeDriver(driverIndex);
    } catch (const CSoundErrorEx&) {
        info.probed = false;
    }
    if (!info.probed) {
        // Said as the account knows it: a server that does not answer, or one whose channels
        // could not be asked for while another server held the sound library's opens.
        std::string item = kNotDetected;
        if (info.notAnswering)
            item = kNotAnswering;
        else if (!info.heldBy.empty())
            item = HeldByServerItem(info.heldBy, source.ServerState(info.heldBy));
        inputs_.assign(1, item);
        outputs_.assign(1, item);
        input_ = output_ = 0;
        return;
    }
    outputs_ = ChannelPairItems(info.outputChannels);
    inputs_ = ChannelPairItems(info.inputChannels);
    output_ = PairSelection(storedAsioOutput_, info.outputChannels);
    input_ = PairSelection(storedAsioInput_, info.inputChannels);
}

void AudioDevicesModel::FillDevicesOfDriver(AudioDeviceSource& source) {
    if (driver_ == 0) {
        FillWdmDevices(source);
    } else if (driver_ == absentServer_) {
        // Nothing to ask a server that is not there or does not answer; its stored channels
        // stay as they are.
        const bool answersNot = source.ServerState(storedServerName_) == JackClient::ServerState::NotAnswering;
        inputs_.assign(1, answersNot ? kNotAnswering : kNotDetected);
        outputs_.assign(1, answersNot ? kNotAnswering : kNotDetected);
        input_ = output_ = 0;
    } else {
        FillAsioChannels(source, driver_ - 1);
    }
}

void AudioDevicesModel::InitDialog(AudioDeviceSource& source) {
    // The stored choice picks the selections, whatever the lists showed while looking.
    driver_ = storedDriverType_;
    FillDriverList(source);
    FillDevicesOfDriver(source);
    driversKnown_ = deviceListsKnown_ = true;
}

void AudioDevicesModel::SelectDriver(AudioDeviceSource& source, int driver) {
    driver_ = driver >= 0 && driver < static_cast<int>(drivers_.size()) ? driver : 0;
    FillDevicesOfDriver(source);
    deviceListsKnown_ = true;
}

void AudioDevicesModel::ShowLooking() {
    drivers_.assign(1, kAlsaDriverName);
    absentServer_ = -1;
    driver_ = 0;
    if (storedDriverType_ > 0) {
        // A server chosen by number alone has no name to show until the list is known.
        drivers_.push_back(storedServerName_.empty() ? std::string(kLookingItem) : storedServerName_);
        driver_ = 1;
    }
    inputs_.assign(1, kLookingItem);
    outputs_.assign(1, kLookingItem);
    input_ = output_ = 0;
    driversKnown_ = deviceListsKnown_ = false;
}

void AudioDevicesModel::ShowLookingForDriver(int driver) {
    driver_ = driver >= 0 && driver < static_cast<int>(drivers_.size()) ? driver : 0;
    inputs_.assign(1, kLookingItem);
    outputs_.assign(1, kLookingItem);
    input_ = output_ = 0;
    deviceListsKnown_ = false;
}

void AudioDevicesModel::TakeDeviceLists(const AudioDevicesModel& answered) {
    drivers_ = answered.drivers_;
    inputs_ = answered.inputs_;
    outputs_ = answered.outputs_;
    driver_ = answered.driver_;
    input_ = answered.input_;
    output_ = answered.output_;
    absentServer_ = answered.absentServer_;
    driversKnown_ = answered.driversKnown_;
    deviceListsKnown_ = answered.deviceListsKnown_;
}

void AudioDevicesModel::SetUseMic(bool use) { calibration_.UseMic = use ? 1 : 0; }

void AudioDevicesModel::SetCalibration(const CalibrationRecord& record) { calibration_ = Normalised(record); }

int AudioDevicesModel::CheckRanges(std::string* message) const {
    for (const AudioDevicesField& f : AudioDevicesFields()) {
        if (!CalibrationRange{f.min, f.max}.Holds(calibration_.*f.value)) {
            if (message)
                *message = NumberRangeMessage(f.min, f.max);
            return f.controlId;
        }
    }
    // The right full scale is an input's full scale too, and every measurement of the right
    // channel scales by it: left and difference each within their ranges can still put it far
    // outside (100000 mV and -14.9 dB give 555584 mV). The refusal names what the pair gives and
    // its range, not the values typed, which each lie in theirs; the difference's field takes
    // it, as it is what carries the right channel away from the left.
    const float right = RightInputFullScaleMv(calibration_.LineInFSmV, calibration_.LRdiffdB);
    if (!kInputFullScaleRange.Holds(right)) {
        if (message) *message = RightFullScaleMessage(right);
        const auto& fields = AudioDevicesFields();
        return std::find_if(fields.begin(), fields.end(), [](const AudioDevicesField& f) {
                   return f.value == &CalibrationRecord::LRdiffdB;
               })->controlId;
    }
    return 0;
}

void AudioDevicesModel::Apply(DeviceSettings* d, GeneratorSettings* generator) const {
    if (!deviceListsKnown_) {
        // The lists are not the machine's yet, so there is no choice to take: the record's
        // driver, server and channels stay as they are, and so does what the engine was
        // handed (a stored choice not yet checked stays to be checked when first needed).
    } else if (driver_ == 0) {
        SoundSetDriverType(0);
        d->DeviceDriverType = 0;
        d->InpDeviceNum = input_;
        d->OutDeviceNum = output_;
        WdmSetInputDevice(input_);
        WdmSetOutputDevice(output_);
    } else if (driver_ == absentServer_) {
        // The server that is not running is kept as the settings hold it: by its name, at
        // the place it was last seen, with its channels.
        SoundSetDriverType(1);
        d->AsioDeviceName = storedServerName_;
        d->DeviceDriverType = storedDriverType_;
        d->AsioDeviceNum = storedAsioDevice_;
        d->AsioInpOffset = storedAsioInput_;
        d->AsioOutOffset = storedAsioOutput_;
        AsioSetDevice(d->AsioDeviceName, d->AsioInpOffset, d->AsioOutOffset);
    } else {
        // The choice is the name shown: the engine opens that server wherever it stands in
        // the list when it opens. The numbers the settings file keeps are its place in the
        // list the dialog showed.
        SoundSetDriverType(1);
        d->AsioDeviceName = driver_ < static_cast<int>(drivers_.size()) ? drivers_[driver_] : std::string();
        d->DeviceDriverType = driver_;
        d->AsioDeviceNum = driver_ - 1;
        d->AsioInpOffset = input_ * 2;
        d->AsioOutOffset = output_ * 2;
        AsioSetDevice(d->AsioDeviceName, d->AsioInpOffset, d->AsioOutOffset);
    }
    d->ExtLeftGain = calibration_.ExtLeftGain;
    d->ExtRightGain = calibration_.ExtRightGain;
    d->LineInFSmV = calibration_.LineInFSmV;
    d->LineOutFSmV = calibration_.LineOutFSmV;
    d->MicSens = calibration_.MicSens;
    d->UseMic = calibration_.UseMic;
    d->PowerAmpGain = calibration_.PowerAmpGain;
    d->PcmFormat = waveFormat_ + 2;
    if (generator)
        generator->BytesPerSample = d->PcmFormat;
    d->LRdiffdB = calibration_.LRdiffdB;
    d->RightLineInFSmV = RightInputFullScaleMv(d->LineInFSmV, d->LRdiffdB);
    d->MicChannel = calibration_.MicChannel;
    d->ADDAtransientsIdx = transientIndex_;
}
