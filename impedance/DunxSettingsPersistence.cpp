// impedance/DunxSettingsPersistence.cpp — Dunx's value names and their tables.
#include "impedance/DunxSettingsPersistence.h"

#include "audio/StoredDeviceChoice.h"
#include "impedance/DunxSettings.h"
#include "impedance/InputCalibrationRanges.h"

namespace dunx {

namespace {

// Ties each stored name to a field of the live settings records and runs loading and saving over
// that one list, so both use the same names and sections. The list is built anew for each load or
// save and points into the records, so nothing has to be copied back. A load fills the records
// first, then hands on the device choice and passes the sample format to the generator. The device
// fields are packed in one place for the bindings, the clamp and the load; their order must match
// DeviceChoiceFields, since swapped integers would still compile.
DeviceChoiceFields DeviceChoiceOf(ImpDeviceSettings& d) {
    return {d.DeviceDriverType, d.WDMInpDeviceNum, d.WDMOutDeviceNum, d.AsioDeviceNum,
            d.AsioNumInpCh,     d.AsioNumOutCh,    d.AsioInpOffset,   d.AsioOutOffset,
            d.AsioDeviceName};
}

// Section and value names are what existing settings files contain, so renaming one leaves the
// stored value unread.
constexpr const char* kOptions = "Options";
constexpr const char* kSettings = "Settings";

// These must hold the same values as the combo tables in the settings code. Order does not matter
// here, since only membership is tested.
constexpr int kFftLengths[] = {32768, 65536, 131072};
constexpr int kSampleRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
constexpr int kStepResolutions[] = {24, 48};
constexpr int kGeneratorTypes[] = {1, 2, 3, 4, 5, 6};

// Stores a colour as a plain integer through the integer binding; the cast relies on ColorRef
// having the size of an int.
SettingBinding Color(const char* name, ColorRef* field) {
    return SettingBinding::Int(kOptions, name, reinterpret_cast<int*>(field));
}

// Each row carries both names of a field, so the normal and the black-and-white set store the same
// ten colours. The flag only picks the name; the caller must pass the matching set, which has to
// outlive the bindings because they point into it.
void AddColorSet(std::vector<SettingBinding>& b, GraphColors& c, bool bw) {
    struct Named { const char* normal; const char* blackAndWhite; ColorRef* field; };
    for (const Named& n : {Named{"plot1Color", "BWplot1Color", &c.plot1}, Named{"plot2Color", "BWplot2Color", &c.plot2},
                           Named{"mergeColor", "BWmergeColor", &c.merge}, Named{"gridColor", "BWgridColor", &c.grid},
                           Named{"tickColor", "BWtickColor", &c.tick}, Named{"cursorColor", "BWcursorColor", &c.cursor},
                           Named{"markerColor", "BWmarkerColor", &c.marker},
                           Named{"graphBkgColor", "BWgraphBkgColor", &c.graphBkg},
                           Named{"subGridColor", "BWsubGridColor", &c.subGrid},
                           Named{"targetColor", "BWtargetColor", &c.target}})
        b.push_back(Color(bw ? n.blackAndWhite : n.normal, n.field));
}

}  // namespace

// Defaults must be in the records before a load, because a refused value leaves its field as it
// stands.
std::vector<SettingBinding> DunxSettingBindings() {
    using B = SettingBinding;
    std::vector<SettingBinding> b;
    // Both sets go into the same section, so only the BW prefix keeps their names apart.
    AddColorSet(b, *GetGraphColors(), false);
    AddColorSet(b, *GetBwGraphColors(), true);
    DunxFlags& flags = *GetDunxFlags();
    b.push_back(B::Int(kOptions, "GridStyle", &flags.GridStyle).Within(0, 4));
    b.push_back(B::Int(kOptions, "useThickPen", &flags.useThickPen).Within(0, 1));
    b.push_back(B::Int(kOptions, "useThickGrid", &flags.useThickGrid).Within(0, 1));
    b.push_back(B::Int(kOptions, "IsBWBkgColor", &flags.IsBWBkgColor).Within(0, 1));

    ImpMeasurementSettings& m = *GetImpMeasurementSettings();
    b.push_back(B::Int(kSettings, "FFTLength", &m.FFTLength).OneOf(kFftLengths));
    b.push_back(B::Int(kSettings, "SampleRate", &m.SampleRate).OneOf(kSampleRates));
    b.push_back(B::Int(kSettings, "RefChannel", &m.RefChannel).Within(0, 1));
    b.push_back(B::Int(kSettings, "NumAverages", &m.NumAverages).Within(1, 10000));
    b.push_back(B::Int(kSettings, "AvgType", &m.AvgType).Within(0, 2));
    b.push_back(B::Int(kSettings, "FrAveraging", &m.FrAveraging).Within(0, 1));
    b.push_back(B::Int(kSettings, "SteppedSineMode", &m.SteppedSineMode).Within(0, 1));
    b.push_back(B::Int(kSettings, "DihterLevel", &m.DihterLevel));
    b.push_back(B::Int(kSettings, "SwResolution", &m.SwResolution).OneOf(kStepResolutions));
    // The lower limit is above zero, so a zero or negative resistance is not taken from the file.
    b.push_back(B::Float(kSettings, "ReferenceResistor", &m.ReferenceResistor).Within(1e-3, 1e6));
    b.push_back(B::Float(kSettings, "LowCutOffHz", &m.LowCutOffHz).Within(1, 100000));
    b.push_back(B::Float(kSettings, "HighCutOffHz", &m.HighCutOffHz).Within(1, 100000));
    b.push_back(B::Float(kSettings, "IntgTime", &m.IntgTime).Within(0, 100));
    b.push_back(B::Float(kSettings, "IntraDelay", &m.IntraDelay).Within(0, 100));
    b.push_back(B::Float(kSettings, "TransitTime", &m.TransitTime).Within(0, 100));

    TspSettings& t = *GetTspSettings();
    b.push_back(B::Float(kSettings, "TspResistor", &t.TspResistor));
    b.push_back(B::Float(kSettings, "TspDiameter", &t.TspDiameter));
    b.push_back(B::Float(kSettings, "TspMass", &t.TspMass));
    b.push_back(B::Float(kSettings, "TspVol", &t.TspVol));
    b.push_back(B::Float(kSettings, "TspFixedMass", &t.TspFixedMass));
    b.push_back(B::Int(kSettings, "InductionModel", &t.InductionModel).Within(0, 2));
    b.push_back(B::Int(kSettings, "EstInduction", &t.EstInduction).Within(0, 1));
    b.push_back(B::Int(kSettings, "TspUseNlsMethod", &t.TspUseNlsMethod).Within(0, 1));
    b.push_back(B::Int(kSettings, "TspMountedInIB", &t.TspMountedInIB).Within(0, 1));
    b.push_back(B::Int(kSettings, "TspConstantCmsMethod", &t.TspConstantCmsMethod).Within(0, 1));

    CableCompSettings& cable = *GetCableCompSettings();
    // The enabled flag has no binding, so loading leaves the compensation switched as it was,
    // which is off by default.
    b.push_back(B::Double(kSettings, "CableR", &cable.CableR));
    b.push_back(B::Double(kSettings, "CableL", &cable.CableL));

    ImpDeviceSettings& d = *GetImpDeviceSettings();
    // The shared device code adds these entries, so their names are set there and not in this
    // list.
    AppendDeviceChoiceBindings(b, kSettings, DeviceChoiceOf(d));
    b.push_back(B::Int(kSettings, "WDMSampleFormat", &d.WDMSampleFormat).Within(2, 5));
    // The input calibration within the ranges the generator and input monitor confirms: one out
    // of them (or not a number) keeps the start value.
    b.push_back(CalibrationBinding(kSettings, "LineProbeGainLeftt", &d.LineProbeGainLeftt, kProbeGainRange));
    b.push_back(CalibrationBinding(kSettings, "LineProbeGainRight", &d.LineProbeGainRight, kProbeGainRange));
    b.push_back(CalibrationBinding(kSettings, "LineInFSmVleft", &d.LineInFSmVleft, kInputFullScaleMvRange));
    b.push_back(CalibrationBinding(kSettings, "LineInFSmVright", &d.LineInFSmVright, kInputFullScaleMvRange));

    ImpGeneratorSettings& g = *GetImpGeneratorSettings();
    b.push_back(B::Int(kSettings, "GeneratorType", &g.GeneratorType).OneOf(kGeneratorTypes));
    b.push_back(B::Float(kSettings, "GenLevel", &g.GenLevel).Within(-200, 0));
    b.push_back(B::Float(kSettings, "SineGenLevel", &g.SineGenLevel).Within(-200, 0));
    b.push_back(B::Float(kSettings, "PinkCutOff", &g.PinkCutOff).Within(1, 100000));

    // These two fields belong to DunxFlags but are stored under the second section, unlike the
    // style flags above.
    b.push_back(B::Int(kSettings, "MuteGenSwitchOff", &flags.MuteGenSwitchOff).Within(0, 1));
    // Stored as a character code, so the default '.' is written as 46; the lower limit of 1 keeps
    // out the null character.
    b.push_back(B::Int(kSettings, "DecimalSeparatorChar", &flags.DecimalSeparatorChar).Within(1, 255));

    ZPlotSettings& z = *GetZPlotSettings();
    b.push_back(B::Int(kSettings, "ZPlotViewPhase", &z.ZPlotViewPhase).Within(0, 1));
    // The four plot limits carry no range here; OnDraw forces them into a usable order when it
    // draws.
    b.push_back(B::Float(kSettings, "ZPlotFrHigh", &z.ZPlotFrHigh));
    b.push_back(B::Float(kSettings, "ZPlotFrLow", &z.ZPlotFrLow));
    b.push_back(B::Float(kSettings, "ZPlotImpMax", &z.ZPlotImpMax));
    b.push_back(B::Float(kSettings, "ZPlotImpMin", &z.ZPlotImpMin));
    return b;
}

// Packs the record just as the load does, so both paths deal with the same device fields.
void ClampDunxDeviceChoice(ImpDeviceSettings& device, int driverCount, int inputCount, int outputCount) {
    ClampDeviceChoice(DeviceChoiceOf(device), driverCount, inputCount, outputCount);
}

namespace {

// `applyChoice` hands the loaded device choice to the engine.
template <typename ApplyChoice>
void LoadDunxSettingsWith(const SettingsStore& store, ApplyChoice applyChoice) {
    // Must come first: the device choice and the sample format below are read from the records
    // that this fills.
    LoadBindings(store, DunxSettingBindings());
    ImpDeviceSettings& device = *GetImpDeviceSettings();
    applyChoice(DeviceChoiceOf(device));
    // The generator's format has no stored value of its own and follows the device's: a stored 4
    // makes both 4. Copied before the load, it would be the previous value.
    GetImpGeneratorSettings()->sampleFormat = device.WDMSampleFormat;
}

}  // namespace

void LoadDunxSettings(const SettingsStore& store) {
    // Takes the deferred path, so no list of present devices is needed at this point.
    LoadDunxSettingsWith(store, [](const DeviceChoiceFields& choice) { ApplyDeviceChoiceWhenNeeded(choice); });
}

void LoadDunxSettings(const SettingsStore& store, const PresentAudioDevices& present) {
    // Capturing by reference is enough because the lambda runs before this function returns.
    LoadDunxSettingsWith(store, [&](const DeviceChoiceFields& choice) { ApplyDeviceChoice(choice, present); });
}

// Writes what the records hold at the moment of the call, so changes made through the getters'
// pointers are included.
void SaveDunxSettings(SettingsStore& store) { SaveBindings(store, DunxSettingBindings()); }

}  // namespace dunx
