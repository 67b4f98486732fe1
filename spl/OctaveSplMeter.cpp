// spl/OctaveSplMeter.cpp — the octave SPL meter's steps.
#include "spl/OctaveSplMeter.h"

#include "core/LevelLimits.h"
#include "platform/CLocaleText.h"
#include "spl/NoiseRatings.h"

// Turns the dialog's choices into an engine configuration and carries each measured block into the
// record from which the texts are formatted. Start hands the current members to the engine, so
// later changes to the rate or weightings need another Start before blocks are measured with them.
// After the engine has taken a block, StoreBlockLevels reads its levels and rates them; SplText
// and RatingText then read only the stored results. The helpers taking plain arguments hold no
// state.
double MeterTimeConstant(int timeWeighting, double userTime) {
    switch (timeWeighting) {
    case 0: return 1.0;
    case 1: return 0.125;
    case 2: return 0.035;
    default: return userTime;
    }
}

MeterTimeWeighting MeterEngineWeighting(int timeWeighting) {
    switch (timeWeighting) {
    case 0: return MeterTimeWeighting::Slow;
    case 1: return MeterTimeWeighting::Fast;
    case 2: return MeterTimeWeighting::Impulse;
    default: return MeterTimeWeighting::Linear;
    }
}

LevelMeterConfig FullRateBandMeterConfig(int rate, int weighting, int timeWeighting, double userTime,
                                         const double* centres, int bandCount, int bandsPerOctave) {
    LevelMeterConfig config;
    config.sampleRate = rate;
    config.channels = 1;
    config.dcBlocker = true;
    config.weighting = weighting;
    config.bandsPerOctave = bandsPerOctave;
    config.bandCentres.assign(centres, centres + bandCount);
    config.decimationStages = 0;
    config.weightings = {false, false, false, false};
    // The averager's enum value is its slot in this array, which was cleared just before, so index
    // 1 leaves only Fast running.
    config.weightings[std::size_t(MeterEngineWeighting(timeWeighting))] = true;
    config.integrationTime = userTime;
    return config;
}

double OctaveSplMeter::IntegrationTime() const { return MeterTimeConstant(timeWeighting, userTime); }

MeterTimeWeighting OctaveSplMeter::EngineWeighting() const { return MeterEngineWeighting(timeWeighting); }

LevelMeterConfig OctaveSplMeter::EngineConfig() const {
    return FullRateBandMeterConfig(rate, weighting, timeWeighting, userTime, data.bandFreq, data.bandCount, 1);
}

void OctaveSplMeter::Start() {
    engine.Configure(EngineConfig());
    data.intgTime = IntegrationTime();
}

void OctaveSplMeter::StoreBlockLevels(double offset) {
    // Derived from the same timeWeighting as the configuration, so the averager read here is the
    // one enabled, provided the choice has not changed since Start.
    const MeterTimeWeighting w = EngineWeighting();
    // Held where they are measured, so that the record and its exports are what their
    // readers take, whatever the calibration and the input.
    for (int k = 0; k < data.bandCount; ++k) data.bandLevel[k] = HeldMeterLevel(engine.BandLevel(0, k, w, offset));
    data.widebandLevel = HeldMeterLevel(engine.WidebandLevel(0, w, offset));
    data.weighting = weighting;
    data.ComputeNR();
    data.ComputeNC();
    data.ComputePNC();
    data.ComputeRC();
    data.ComputeNCB();
}

std::string OctaveSplMeter::SplText() const {
    // The suffix follows the stored time, not the chosen index: a user time of 0.125 s reads the
    // same as Fast.
    return CFormat("L%c%s %.2f dB", char(data.weighting), TimeWeightingSuffix(data.intgTime), data.widebandLevel);
}

std::string OctaveSplMeter::RatingText() const {
    switch (scheme) {
    // NR, NC and PNC have no marks, hence the 0.
    case kRatingNR: return ::RatingText(scheme, data.nr, 0);
    case kRatingNC: return ::RatingText(scheme, data.nc, 0);
    case kRatingPNC: return ::RatingText(scheme, data.pnc, 0);
    case kRatingRC: return ::RatingText(scheme, data.rc, data.rcMarks);
    case kRatingNCB: return ::RatingText(scheme, data.ncb, data.ncbMarks);
    default: return ::RatingText(kRatingNone, 0, 0);
    }
}
