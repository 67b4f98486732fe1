// steppedsine/TarviSettingsPersistence.cpp — Tarvi's value names and their tables.
#include "steppedsine/TarviSettingsPersistence.h"

#include "audio/StoredDeviceChoice.h"
#include "core/CalibrationRanges.h"
#include "fr/FrCompData.h"
#include "platform/SettingsStore.h"
#include "steppedsine/TarviSettings.h"

#include <string>

namespace tarvi {

namespace {

// The initialiser is positional: the nine members must stand in the order DeviceChoiceFields
// declares them, and two swapped members of the same type would still compile. The bindings, the
// clamp and the load all build their view of the device choice here, so they work on the same set
// of fields.
DeviceChoiceFields DeviceChoiceOf(DeviceSettings& d) {
    return {d.DeviceDriverType, d.WDMInpDeviceNum, d.WDMOutDeviceNum, d.AsioDeviceNum,
            d.AsioNumInpCh,     d.AsioNumOutCh,    d.AsioInpOffset,   d.AsioOutOffset,
            d.AsioDeviceName};
}

// The section names are part of the stored format, like the value names below: a renamed one
// leaves values saved under the old name unread.
constexpr const char* kOptions = "Options";
constexpr const char* kDevices = "Devices";
constexpr const char* kSettings = "Settings";

// Accepted values of "SampleRate" only. The sample rates of the voltage step, linearity,
// displacement and distortion limit measurements are bound without this list.
constexpr int kSampleRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};
// Accepted values of "TarviResolution". Like the rates, the list has static storage, so it
// outlives any binding built from it.
constexpr int kResolutions[] = {6, 12, 24, 36, 48};

// The colour names of one set: curves, grid words and overlays, with "BW" before each
// name of the black-and-white set.
void AddColorSet(std::vector<SettingBinding>& b, TarviColors& c, bool bw) {
    // The names outlive the bindings: they are built once for both sets.
    static const std::vector<std::pair<int, std::string>> names = [] {
        // Each name carries its index into c.word because the indices have a gap: 11 is followed
        // by 16, so words 12 to 15 are not stored by this table.
        std::vector<std::pair<int, std::string>> n;
        // Names count from 1 and words from 0: i = 0 gives "plot1Color" for word 0, i = 5 gives
        // "plot6Color" for word 5.
        for (int i = 0; i < 6; ++i)
            n.emplace_back(i, "plot" + std::to_string(i + 1) + "Color");
        n.emplace_back(6, "gridColor");
        n.emplace_back(7, "subGridColor");
        n.emplace_back(8, "tickColor");
        n.emplace_back(9, "cursorColor");
        n.emplace_back(10, "markerColor");
        n.emplace_back(11, "graphBkgColor");
        n.emplace_back(16, "graphTxtColor");
        // Words 17 to 26 are "OvrlyColor1" to "OvrlyColor10".
        for (int i = 0; i < 10; ++i)
            n.emplace_back(17 + i, "OvrlyColor" + std::to_string(i + 1));
        // The numbering runs on but the stored prefix changes: word 27 is "OverlayColor11" and
        // word 31 is "OverlayColor15". Merging the two loops under one prefix would lose the
        // values stored under the other.
        for (int i = 10; i < 15; ++i)
            n.emplace_back(17 + i, "OverlayColor" + std::to_string(i + 1));
        return n;
    }();
    // Built from `names` in the same order, so one position k serves both lists: names[0] is
    // "plot1Color" and bwNames[0] is "BWplot1Color".
    static const std::vector<std::string> bwNames = [] {
        std::vector<std::string> n;
        for (const auto& [index, name] : names)
            n.push_back("BW" + name);
        return n;
    }();
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The bindings get bare character pointers into these strings. They stay valid because
        // neither vector is changed after its one initialisation.
        const char* name = bw ? bwNames[k].c_str() : names[k].second.c_str();
        // The colour word is read and written through an int pointer, so an element of `word` must
        // have the size of an int.
        b.push_back(SettingBinding::Int(kOptions, name, reinterpret_cast<int*>(&c.word[names[k].first])));
    }
}

// The compensation path is a text value of its own: its field is refreshed from the
// loaded curve before every save.
std::string& MicCompPath() {
    // One string for the whole run: bindings built by separate calls of TarviSettingBindings all
    // point at the same object, and the load and the save can reach it without holding a binding.
    static std::string path;
    return path;
}

}  // namespace

// Builds a fresh table on each call, whose entries point straight into the live settings objects,
// so loading through it changes the program's settings at once. The load and the save use this
// same table: a value added here is both read and written, and one left out is neither.
std::vector<SettingBinding> TarviSettingBindings() {
    using B = SettingBinding;
    std::vector<SettingBinding> b;
    // Both colour sets go into the same section, and only the "BW" prefix keeps their names apart.
    AddColorSet(b, *GetGraphColors(), false);
    AddColorSet(b, *GetBwGraphColors(), true);
    // `f` is used again further down: MuteGenSwitchOff and DecimalSeparatorChar are members of the
    // same object but are stored under "Settings".
    TarviFlags& f = *GetTarviFlags();
    b.push_back(B::Int(kOptions, "useThickPen", &f.useThickPen));
    b.push_back(B::Int(kOptions, "useThickGrid", &f.useThickGrid));
    // A stored number outside the limits is not pulled to the nearest one: a 7 here is dropped and
    // the default stays.
    b.push_back(B::Int(kOptions, "GridStyle", &f.GridStyle).Within(0, 4));
    b.push_back(B::Int(kOptions, "IsBWBkgColor", &f.IsBWBkgColor));
    b.push_back(B::Int(kOptions, "GraphTickMarks", &f.GraphTickMarks));
    b.push_back(B::Int(kOptions, "GraphVertSubGrid", &f.GraphVertSubGrid));
    b.push_back(B::Int(kOptions, "TopMagnSpinMoveGraph", &f.TopMagnSpinMoveGraph));

    TarviGraphSettings& g = *GetTarviGraphSettings();
    b.push_back(B::Int(kOptions, "plotViewType", &g.plotViewType).Within(0, 3));
    // The axis limits carry no range, so the stored numbers reach the graph settings as they are,
    // and nothing here checks that the low frequency lies below the high one.
    b.push_back(B::Float(kOptions, "FRplotFrHigh", &g.FRplotFrHigh));
    b.push_back(B::Float(kOptions, "FRplotFrLow", &g.FRplotFrLow));
    b.push_back(B::Float(kOptions, "FRplotDBrange", &g.FRplotDBrange));
    b.push_back(B::Float(kOptions, "FRplotDBtop", &g.FRplotDBtop));
    b.push_back(B::Int(kOptions, "plotSPLunits", &g.plotSPLunits).Within(0, 2));
    b.push_back(B::Int(kOptions, "FRplotviewTHD", &g.FRplotviewTHD));
    b.push_back(B::Int(kOptions, "FRplotview2nd", &g.FRplotview2nd));
    b.push_back(B::Int(kOptions, "FRplotview3rd", &g.FRplotview3rd));
    b.push_back(B::Int(kOptions, "FRplotview4th", &g.FRplotview4th));
    b.push_back(B::Int(kOptions, "FRplotview5th", &g.FRplotview5th));
    b.push_back(B::Int(kOptions, "FRplotview6th", &g.FRplotview6th));

    DeviceSettings& d = *GetDeviceSettings();
    // The names and checks of the driver type, device numbers, channel counts, offsets and ASIO
    // name come from the shared helper, so a change to them is made there and not in this table.
    AppendDeviceChoiceBindings(b, kDevices, DeviceChoiceOf(d));
    b.push_back(B::Int(kDevices, "PcmFormat", &d.PcmFormat).Within(2, 5));
    b.push_back(B::Int(kDevices, "UseMic", &d.UseMic));
    // The calibration within the ranges the audio devices dialog confirms.
    b.push_back(CalibrationBinding(kDevices, "LineInFSmV", &d.LineInFSmV, kInputFullScaleRange));
    b.push_back(CalibrationBinding(kDevices, "LineOutFSmV", &d.LineOutFSmV, kOutputFullScaleRange));
    // The range covers this value alone. LoadTarviSettingsWith looks at it once more together with
    // LineInFSmV, after both have been read.
    b.push_back(CalibrationBinding(kDevices, "LRdiffdB", &d.LRdiffdB, kChannelDifferenceRange));
    b.push_back(CalibrationBinding(kDevices, "ExtLeftGain", &d.ExtLeftGain, kExternalGainRange));
    b.push_back(CalibrationBinding(kDevices, "ExtRightGain", &d.ExtRightGain, kExternalGainRange));
    b.push_back(CalibrationBinding(kDevices, "MicSens", &d.MicSens, kMicSensitivityRange));
    b.push_back(CalibrationBinding(kDevices, "PowerAmpGain", &d.PowerAmpGain, kPowerAmpGainRange));
    // Bound directly to the flag in the compensation object, so a load sets it before any curve
    // has been read. LoadTarviSettingsWith puts it back to 0 when no curve can be loaded.
    b.push_back(B::Int(kDevices, "UseMicComp", &GetMicFrComp().UseForResponses));
    // Bound to the separate string and not to the curve's FileName: the load needs the path first
    // and reads the curve from it afterwards.
    b.push_back(B::Text(kDevices, "MicCompPath", &MicCompPath()));

    b.push_back(B::Int(kSettings, "MuteGenSwitchOff", &f.MuteGenSwitchOff));
    DistGraphSettings& dg = *GetDistGraphSettings();
    b.push_back(B::Float(kSettings, "DistGraphFrHigh", &dg.DistGraphFrHigh));
    b.push_back(B::Float(kSettings, "DistGraphFrLow", &dg.DistGraphFrLow));
    b.push_back(B::Float(kSettings, "DistGraphHiDist", &dg.DistGraphHiDist));
    b.push_back(B::Float(kSettings, "DistGraphLoDist", &dg.DistGraphLoDist));
    // The position in these lists is the index into show and showOverlay: "DGplotview3rd" is entry
    // 2 and belongs to show[2]. Reordering the names alone would attach stored flags to the wrong
    // curves. These twelve go under "Options", although the other values of `dg` go under
    // "Settings".
    static const char* const shown[] = {"DGplotviewTHD", "DGplotview2nd", "DGplotview3rd",
                                        "DGplotview4th", "DGplotview5th", "DGplotview6th"};
    static const char* const shownOverlay[] = {"DGplotviewTHDOvr", "DGplotview2ndOvr", "DGplotview3rdOvr",
                                               "DGplotview4thOvr", "DGplotview5thOvr", "DGplotview6thOvr"};
    for (int i = 0; i < 6; ++i)
        b.push_back(B::Int(kOptions, shown[i], &dg.show[i]));
    for (int i = 0; i < 6; ++i)
        b.push_back(B::Int(kOptions, shownOverlay[i], &dg.showOverlay[i]));
    b.push_back(B::Int(kSettings, "DistGraphThickLines", &dg.DistGraphThickLines));
    b.push_back(B::Int(kSettings, "DistGraphThickGrid", &dg.DistGraphThickGrid));

    TarviSettings& t = *GetTarviSettings();
    // The channel is an index counted from 0, while NumChannels below is a count from 1, hence the
    // different limits.
    b.push_back(B::Int(kSettings, "ResponseChannel", &t.ResponseChannel).Within(0, 1));
    b.push_back(B::Int(kSettings, "NumChannels", &t.NumChannels).Within(1, 2));
    // Membership is tested and not a range: 44000 lies between two entries but is not one of them,
    // so it is dropped and the default stays.
    b.push_back(B::Int(kSettings, "SampleRate", &t.SampleRate).OneOf(kSampleRates));
    // A different value from "PcmFormat" under "Devices": the names differ only in case, the
    // section and the target differ too, and this one is taken without limits.
    b.push_back(B::Int(kSettings, "PCMformat", &t.PCMformat));
    b.push_back(B::Int(kSettings, "DitherLevel", &t.DitherLevel));
    // As with the rate, a number between two entries, such as 18, is refused.
    b.push_back(B::Int(kSettings, "TarviResolution", &t.TarviResolution).OneOf(kResolutions));
    b.push_back(B::Float(kSettings, "TarviGenLevel", &t.TarviGenLevel));
    b.push_back(B::Float(kSettings, "TarviStartFr", &t.TarviStartFr));
    b.push_back(B::Float(kSettings, "TarviStopFr", &t.TarviStopFr));
    b.push_back(B::Float(kSettings, "TarviIntgTime", &t.TarviIntgTime));
    b.push_back(B::Float(kSettings, "TarviTransientTime", &t.TarviTransientTime));
    b.push_back(B::Float(kSettings, "TarviIOdelay", &t.TarviIOdelay));
    b.push_back(B::Float(kSettings, "TarviIntraPause", &t.TarviIntraPause));
    // The limits keep the character code to a nonzero single byte; 44 would be a comma and 46 a
    // point.
    b.push_back(B::Int(kSettings, "DecimalSeparatorChar", &f.DecimalSeparatorChar).Within(1, 255));

    VStepDistSettings& v = *GetVStepDistSettings();
    // From here to the end of the table no binding has a range or a list, so these groups take
    // their numbers as stored. Code that uses one as a divisor, an index or a count cannot rely on
    // the load having checked it.
    b.push_back(B::Int(kSettings, "VStepDistortionMode", &v.VStepDistortionMode));
    b.push_back(B::Float(kSettings, "VStepDistFo", &v.VStepDistFo));
    b.push_back(B::Float(kSettings, "VStepDistStart", &v.VStepDistStart));
    b.push_back(B::Float(kSettings, "VStepDistStop", &v.VStepDistStop));
    b.push_back(B::Int(kSettings, "VStepDistNumSteps", &v.VStepDistNumSteps));
    b.push_back(B::Int(kSettings, "VStepDistLogSteps", &v.VStepDistLogSteps));
    b.push_back(B::Int(kSettings, "VStepDistRespCh", &v.VStepDistRespCh));
    b.push_back(B::Int(kSettings, "VStepDistSampleRate", &v.VStepDistSampleRate));
    b.push_back(B::Float(kSettings, "VStepDistIntgTime", &v.VStepDistIntgTime));
    b.push_back(B::Float(kSettings, "VStepDistTransTime", &v.VStepDistTransTime));

    // Measurement and graph settings are separate objects stored in one flat section. The group
    // prefix in each name is what keeps them unique, so a new value needs a name not used by any
    // other group.
    VStepDistGraphSettings& vg = *GetVStepDistGraphSettings();
    b.push_back(B::Float(kSettings, "VStepDistGrTop", &vg.VStepDistGrTop));
    b.push_back(B::Float(kSettings, "VStepDistVlow", &vg.VStepDistVlow));
    b.push_back(B::Float(kSettings, "VStepDistVhigh", &vg.VStepDistVhigh));
    b.push_back(B::Int(kSettings, "VStepDistXmeasured", &vg.VStepDistXmeasured));
    b.push_back(B::Int(kSettings, "VStepDistlogX", &vg.VStepDistlogX));
    b.push_back(B::Int(kSettings, "VStepDistlogY", &vg.VStepDistlogY));
    b.push_back(B::Int(kSettings, "VStepDistNumDecadesY", &vg.VStepDistNumDecadesY));
    b.push_back(B::Int(kSettings, "VStepDistThickLines", &vg.VStepDistThickLines));
    b.push_back(B::Int(kSettings, "VStepDistThickGrid", &vg.VStepDistThickGrid));

    LinearitySettings& l = *GetLinearitySettings();
    // The members are written out one by one because the type is part of each binding: a float
    // field needs Float and an integer or flag needs Int, as the field is accessed through a
    // pointer of that type.
    b.push_back(B::Float(kSettings, "LinearityFo", &l.LinearityFo));
    b.push_back(B::Float(kSettings, "LinearityStart", &l.LinearityStart));
    b.push_back(B::Float(kSettings, "LinearityStop", &l.LinearityStop));
    b.push_back(B::Int(kSettings, "LinearityNumSteps", &l.LinearityNumSteps));
    b.push_back(B::Int(kSettings, "LinearityLogSteps", &l.LinearityLogSteps));
    b.push_back(B::Int(kSettings, "LinearityRespX", &l.LinearityRespX));
    b.push_back(B::Int(kSettings, "LinearityRespY", &l.LinearityRespY));
    b.push_back(B::Int(kSettings, "LinearitySampleRate", &l.LinearitySampleRate));
    b.push_back(B::Float(kSettings, "LinearityIntgTime", &l.LinearityIntgTime));
    b.push_back(B::Float(kSettings, "LinearityTransTime", &l.LinearityTransTime));
    b.push_back(B::Float(kSettings, "LinearityPowerReduction", &l.LinearityPowerReduction));

    LinearityGraphSettings& lg = *GetLinearityGraphSettings();
    b.push_back(B::Float(kSettings, "LinearityDBymax", &lg.LinearityDBymax));
    b.push_back(B::Float(kSettings, "LinearityDBymin", &lg.LinearityDBymin));
    b.push_back(B::Float(kSettings, "LinearityDBxmax", &lg.LinearityDBxmax));
    b.push_back(B::Float(kSettings, "LinearityDBxmin", &lg.LinearityDBxmin));
    b.push_back(B::Int(kSettings, "LinearityRelResp", &lg.LinearityRelResp));
    b.push_back(B::Int(kSettings, "LinearityLogLog", &lg.LinearityLogLog));
    b.push_back(B::Int(kSettings, "LinearityThickLines", &lg.LinearityThickLines));
    b.push_back(B::Int(kSettings, "LinearityThickGrid", &lg.LinearityThickGrid));

    // `pg` holds the graph's values and `p` below the measurement's. Both use the prefix
    // "Displacement", so the name alone does not tell which object a stored value belongs to.
    DisplacementGraphSettings& pg = *GetDisplacementGraphSettings();
    b.push_back(B::Float(kSettings, "DisplacementDistTop", &pg.DisplacementDistTop));
    b.push_back(B::Float(kSettings, "DisplacementDisplTop", &pg.DisplacementDisplTop));
    b.push_back(B::Float(kSettings, "DisplacementVoltLow", &pg.DisplacementVoltLow));
    b.push_back(B::Float(kSettings, "DisplacementVoltHigh", &pg.DisplacementVoltHigh));
    b.push_back(B::Int(kSettings, "DisplacementNumDecadesYaxis", &pg.DisplacementNumDecadesYaxis));
    b.push_back(B::Int(kSettings, "DisplacementLogXaxis", &pg.DisplacementLogXaxis));
    b.push_back(B::Int(kSettings, "DisplacementLogYaxis", &pg.DisplacementLogYaxis));
    b.push_back(B::Int(kSettings, "DisplacementShowD2D3", &pg.DisplacementShowD2D3));
    b.push_back(B::Int(kSettings, "DisplacementThickLines", &pg.DisplacementThickLines));
    b.push_back(B::Int(kSettings, "DisplacementThickGrid", &pg.DisplacementThickGrid));

    DisplacementSettings& p = *GetDisplacementSettings();
    b.push_back(B::Float(kSettings, "DisplacementIntgTime", &p.DisplacementIntgTime));
    b.push_back(B::Float(kSettings, "DisplacementTransitTime", &p.DisplacementTransitTime));
    b.push_back(B::Float(kSettings, "DisplacementIODelay", &p.DisplacementIODelay));
    b.push_back(B::Float(kSettings, "DisplacementIntraDelay", &p.DisplacementIntraDelay));
    b.push_back(B::Int(kSettings, "DisplacementUseVoltageStep", &p.DisplacementUseVoltageStep));
    b.push_back(B::Int(kSettings, "DisplacementNumVoltageSteps", &p.DisplacementNumVoltageSteps));
    b.push_back(B::Float(kSettings, "DisplacementVoltageStart", &p.DisplacementVoltageStart));
    b.push_back(B::Float(kSettings, "DisplacementVoltageStop", &p.DisplacementVoltageStop));
    b.push_back(B::Float(kSettings, "DisplacementTHDbreak", &p.DisplacementTHDbreak));
    // Flags such as this one are stored as whole integers like the counts around them, with no
    // reduction to 0 or 1 here.
    b.push_back(B::Int(kSettings, "DisplacementDoMeasure", &p.DisplacementDoMeasure));
    b.push_back(B::Float(kSettings, "DisplacementLaserDistSensitivity", &p.DisplacementLaserDistSensitivity));
    b.push_back(B::Float(kSettings, "DisplacementF1", &p.DisplacementF1));
    b.push_back(B::Int(kSettings, "DisplacementMeasureIMD", &p.DisplacementMeasureIMD));
    b.push_back(B::Int(kSettings, "DisplacementResponseChannel", &p.DisplacementResponseChannel));
    b.push_back(B::Int(kSettings, "DisplacementSamplerate", &p.DisplacementSamplerate));
    b.push_back(B::Int(kSettings, "DisplacementDitherLevel", &p.DisplacementDitherLevel));

    DistLimitSettings& s = *GetDistLimitSettings();
    b.push_back(B::Float(kSettings, "DistLimitDistortionLimit", &s.DistLimitDistortionLimit));
    b.push_back(B::Float(kSettings, "DistLimitFrStart", &s.DistLimitFrStart));
    b.push_back(B::Float(kSettings, "DistLimitFrStop", &s.DistLimitFrStop));
    b.push_back(B::Float(kSettings, "DistLimitDBStep", &s.DistLimitDBStep));
    b.push_back(B::Int(kSettings, "DistLimitOctRes", &s.DistLimitOctRes));
    b.push_back(B::Int(kSettings, "DistLimitInpCh", &s.DistLimitInpCh));
    // The string is the key in the stored settings, whatever its spelling: changing it would leave
    // values already saved under it unread.
    b.push_back(B::Int(kSettings, "DistLimitOthetCh", &s.DistLimitOthetCh));
    b.push_back(B::Int(kSettings, "DistLimitSRate", &s.DistLimitSRate));
    b.push_back(B::Float(kSettings, "DistLimitTranTime", &s.DistLimitTranTime));
    b.push_back(B::Float(kSettings, "DistLimitPowerReduction", &s.DistLimitPowerReduction));
    b.push_back(B::Float(kSettings, "DistLimitDynRange", &s.DistLimitDynRange));

    DLimitViewSettings& dv = *GetDLimitViewSettings();
    b.push_back(B::Float(kSettings, "DLimitViewFrLow", &dv.DLimitViewFrLow));
    b.push_back(B::Float(kSettings, "DLimitViewFrHigh", &dv.DLimitViewFrHigh));
    b.push_back(B::Float(kSettings, "DLimitViewSplRange", &dv.DLimitViewSplRange));
    b.push_back(B::Float(kSettings, "DLimitViewSplTop", &dv.DLimitViewSplTop));
    b.push_back(B::Float(kSettings, "DLimitViewDBVRange", &dv.DLimitViewDBVRange));
    b.push_back(B::Float(kSettings, "DLimitViewDBVTop", &dv.DLimitViewDBVTop));
    b.push_back(B::Int(kSettings, "DLimitViewShowExcitation", &dv.DLimitViewShowExcitation));
    b.push_back(B::Int(kSettings, "DLimitViewLogAxis", &dv.DLimitViewLogAxis));
    // This name and the next are spelled differently from the "DLimitView" names above, and that
    // spelling is the stored key, so it has to stay as it is.
    b.push_back(B::Int(kSettings, "DLimitVievThickLines", &dv.DLimitVievThickLines));
    b.push_back(B::Int(kSettings, "DLimitVievThickGrid", &dv.DLimitVievThickGrid));
    return b;
}

// Wraps the device settings in the shared field view and leaves the rules to ClampDeviceChoice;
// the corrected numbers come back in `device`. The three counts are plain ints in a fixed order
// (drivers, inputs, outputs), so a mix-up would compile.
void ClampTarviDeviceChoice(DeviceSettings& device, int driverCount, int inputCount, int outputCount) {
    ClampDeviceChoice(DeviceChoiceOf(device), driverCount, inputCount, outputCount);
}

namespace {

// `applyChoice` hands the loaded device choice to the engine.
template <typename ApplyChoice>
void LoadTarviSettingsWith(const SettingsStore& store, ApplyChoice applyChoice) {
    // The string is static and still holds what an earlier load or save put there. Emptied first,
    // a store without "MicCompPath" ends with no path and not with the previous file.
    MicCompPath().clear();
    LoadBindings(store, TarviSettingBindings());
    DeviceSettings& device = *GetDeviceSettings();
    // Each of the two values was checked alone by its binding; this step takes them as a pair, so
    // it has to come after both are loaded.
    KeepInputFullScalesInRange(device.LineInFSmV, device.LRdiffdB);

    // Runs after the bindings are loaded and the calibration is adjusted, so the engine is given
    // the stored choice and not the one from before the load.
    applyChoice(DeviceChoiceOf(*GetDeviceSettings()));

    // A lost or unreadable compensation file turns compensation off; the loader has said why.
    CFrCompData& mic = GetMicFrComp();
    // Drops the curve of an earlier load before the new file is read.
    mic.Clear();
    // An empty path means that no curve was stored; the test comes first so that LoadText is not
    // called for it.
    if (MicCompPath().empty() || !mic.LoadText(MicCompPath(), true)) {
        // Clears a second time because a load that failed part way may have left points behind.
        // The flag is then forced to 0 over the stored one: with "UseMicComp" 1 and a path to a
        // deleted file, compensation ends up off, and a save made in that state stores 0.
        mic.Clear();
        mic.UseForResponses = 0;
    }
}

}  // namespace

// The deferred form: the choice is only handed over here and is checked when the engine first
// needs it.
void LoadTarviSettings(const SettingsStore& store) {
    LoadTarviSettingsWith(store, [](const DeviceChoiceFields& choice) { ApplyDeviceChoiceWhenNeeded(choice); });
}

// The lambda holds `present` by reference, which is enough because it is called before
// LoadTarviSettingsWith returns and is not kept.
void LoadTarviSettings(const SettingsStore& store, const PresentAudioDevices& present) {
    LoadTarviSettingsWith(store, [&](const DeviceChoiceFields& choice) { ApplyDeviceChoice(choice, present); });
}

void SaveTarviSettings(SettingsStore& store) {
    // Must come before SaveBindings: the string still holds the path from the last load, while the
    // curve may have been replaced or cleared since.
    MicCompPath() = GetMicFrComp().FileName;
    SaveBindings(store, TarviSettingBindings());
}

}  // namespace tarvi
