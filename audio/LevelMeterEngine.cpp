// audio/LevelMeterEngine.cpp — the live level meters' block processing.
#include "audio/LevelMeterEngine.h"
#include "dsp/FlushToZero.h"
#include "dsp/MathConstants.h"

#include "audio/SampleRing.h"
#include "core/SettingsRecords.h"

#include <algorithm>
#include <cmath>

namespace {

// The decimators' coefficient set; at the usual order 4, 106 dB of stop band from 0.275 of
// the input rate, a pass band to 0.225 of it.
constexpr int kDecimatorSet = 0;


}  // namespace

// The factor is 10, not 20, because the input is already a square: a mean square of 0.5 with
// offset 0 gives about -3 dB. The test keeps zero away from the logarithm, and the floor of -200
// is returned without the offset.
double MeterLevel(double meanSquare, double offset) {
    return meanSquare > 0 ? 10 * std::log10(meanSquare) + offset : -200.0;
}

// Both channels share the one microphone sensitivity; full scale and gain are their own. With 1000
// mV, gain 1 and a sensitivity of 50, volts give 0 dBV, and SPL gives 60 + 60 = 120 dB. Gain and
// sensitivity must be above 0 for a finite result.
float MeterCalibrationOffset(const DeviceSettings& device, int channel, MeterLevelUnit unit) {
    const float fullScale = channel == 0 ? device.LineInFSmV : device.RightLineInFSmV;
    const float gain = channel == 0 ? device.ExtLeftGain : device.ExtRightGain;
    if (unit == MeterLevelUnit::Volts)
        return 20 * std::log10(fullScale / gain / 1000.0f);
    return 20 * std::log10(fullScale / gain) - 20 * std::log10(device.MicSens * 0.00002f);
}

// `active` is filled with pointers to this set's own averagers, so a set has to be set up in the
// place where it will stay: a copy would still point at the averagers of its source.
void CLevelMeterEngine::AveragerSet::Setup(const LevelMeterConfig& config, double rate) {
    const double t = config.integrationTime;
    linear.maxCount = t > 0 ? t * rate : 1e300;
    linear.alpha = 1 / (t * rate + 1);
    // `rate` is the rate of the samples fed in, so the time constants hold in seconds behind any
    // decimation: Fast takes 1/6001 at 48000 and 1/3001 at 24000.
    slow.alpha = 1 / (1 + 1.0 * rate);
    fast.alpha = 1 / (1 + 0.125 * rate);
    // Impulse has two time constants, 35 ms up and 1.5 s down.
    impulse.riseAlpha = 1 - std::exp(-1 / (0.035 * rate));
    impulse.decayAlpha = 1 - std::exp(-1 / (1.5 * rate));
    // The order must match MeterTimeWeighting, since `config.weightings` is indexed by the same
    // numbers.
    Averager* kinds[kMeterTimeWeightings] = {&linear, &slow, &fast, &impulse};
    activeCount = 0;
    for (int i = 0; i < kMeterTimeWeightings; ++i)
        if (config.weightings[std::size_t(i)])
            active[activeCount++] = kinds[i];
    Reset();
}

void CLevelMeterEngine::AveragerSet::Reset() {
    linear.Reset();
    slow.Reset();
    fast.Reset();
    impulse.Reset();
}

// A weighting that was not chosen in the configuration is not fed, so its value here stays as
// Reset left it.
double CLevelMeterEngine::AveragerSet::Mean(MeterTimeWeighting weighting) const {
    switch (weighting) {
    case MeterTimeWeighting::Linear: return linear.mean;
    case MeterTimeWeighting::Slow: return slow.value;
    case MeterTimeWeighting::Fast: return fast.value;
    case MeterTimeWeighting::Impulse: return impulse.output;
    }
    return 0;
}

void CLevelMeterEngine::Configure(const LevelMeterConfig& config) {
    config_ = config;
    config_.channels = config.channels == 2 ? 2 : 1;
    config_.decimationStages = std::max(0, config.decimationStages);
    const double fs = config_.sampleRate;
    // 10 pi is 2 pi times 5 Hz; at 48000 the coefficient is about 0.99935.
    dcCoefficient_ = 1 - 10 * kPi / fs;
    weighted_ = config_.weighting == 'A' || config_.weighting == 'C';

    const int count = BandCount();
    bands_.assign(std::size_t(count), BandPlan{});
    int deepest = 0;
    for (int b = 0; b < count; ++b) {
        // The upper edge lies half a band above the centre: 1414 Hz for the octave at 1000 Hz,
        // 1122 Hz for the third octave.
        const double upperEdge = config_.bandCentres[std::size_t(b)] * std::pow(2.0, 0.5 / config_.bandsPerOctave);
        // Example at 48000 with three stages allowed: the octave at 1000 Hz passes 4800 and 2400
        // with its edge of 1414, but not 1200, so it stays at stage 2.
        int stage = 0;
        if (config_.fullRateFrom > 0)
            stage = config_.decimationStages > 0 && config_.bandCentres[std::size_t(b)] < config_.fullRateFrom ? 1 : 0;
        else
            while (stage < config_.decimationStages && upperEdge < fs / std::pow(2.0, stage + 1) / 5) ++stage;
        bands_[std::size_t(b)].stage = stage;
        deepest = std::max(deepest, stage);
    }

    // The channels and their bands get their final size before Setup runs on them, as its pointers
    // require.
    channels_.assign(std::size_t(config_.channels), ChannelState{});
    for (ChannelState& c : channels_) {
        if (weighted_)
            c.weighting.Design(config_.weighting, fs);
        c.decimators.assign(std::size_t(deepest), CHalfBandDecimator{});
        for (CHalfBandDecimator& d : c.decimators) d.Design(config_.decimatorOrder, kDecimatorSet);
        c.filters.assign(std::size_t(count), CBandFilter{});
        c.bands.assign(std::size_t(count), AveragerSet{});
        for (int b = 0; b < count; ++b) {
            // Filter and averagers are designed for the band's decimated rate, which BandRate
            // takes from the plan filled above.
            c.filters[std::size_t(b)].Design(config_.bandsPerOctave, config_.bandCentres[std::size_t(b)], BandRate(b));
            c.bands[std::size_t(b)].Setup(config_, BandRate(b));
        }
        c.wideband.Setup(config_, fs);
    }
    block_.assign(std::size_t(std::max(1, BlockSize())), 0.0f);
    // Stage 0 is always there, even with no bands, because ProcessBlock writes the input-rate
    // signal into it.
    stageSamples_.assign(std::size_t(deepest) + 1, std::vector<float>(block_.size()));
    bandSquares_.assign(block_.size(), 0.0);
    stageCounts_.assign(stageSamples_.size(), 0);
    decimatorPhase_.assign(std::size_t(config_.channels), std::vector<int>(std::size_t(deepest), 0));
    Reset();
}

void CLevelMeterEngine::Reset() {
    for (ChannelState& c : channels_) {
        c.x1 = c.y1 = 0;
        c.weighting.Reset();
        for (CHalfBandDecimator& d : c.decimators) d.Reset();
        for (CBandFilter& f : c.filters) f.Reset();
        for (AveragerSet& a : c.bands) a.Reset();
        c.wideband.Reset();
        c.peak = 0;
    }
    // The phases restart together with the decimators, so equal input after a Reset keeps the same
    // samples.
    for (auto& phases : decimatorPhase_) std::fill(phases.begin(), phases.end(), 0);
    blockCount_ = 0;
}

double CLevelMeterEngine::BandRate(int band) const {
    return config_.sampleRate / std::pow(2.0, bands_[std::size_t(band)].stage);
}

// Both rings are checked before either is read, so a two-channel meter takes nothing until both
// hold a block and the channels stay in step. A short read still passes through as n samples and
// counts as processed; only `shortRead` tells.
CLevelMeterEngine::BlockRead CLevelMeterEngine::ReadBlock(CSampleRing& left, CSampleRing& right, int inputChannel) {
    BlockRead result;
    const int n = BlockSize();
    if (config_.channels == 2) {
        if (left.Stored() < n || right.Stored() < n)
            return result;
        CSampleRing* rings[2] = {&left, &right};
        for (int c = 0; c < 2; ++c) {
            const int read = rings[c]->Read(block_.data(), n);
            result.shortRead = result.shortRead || read < n;
            ProcessBlock(c, block_.data(), n);
        }
    } else {
        CSampleRing& ring = inputChannel == 0 ? left : right;
        CSampleRing& unused = inputChannel == 0 ? right : left;
        if (ring.Stored() < n)
            return result;
        // The recording fills both rings and reports an overrun as soon as either is full:
        // the ring no one reads is emptied at the pace of the one in use.
        unused.Read(block_.data(), std::min(n, unused.Stored()));
        // This read must come after the one that empties the other ring: both use `block_`, and
        // the samples left there are the ones processed and given out by BlockSamples.
        const int read = ring.Read(block_.data(), n);
        result.shortRead = read < n;
        ProcessBlock(0, block_.data(), n);
    }
    result.processed = true;
    ++blockCount_;
    return result;
}

void CLevelMeterEngine::ProcessBlock(int channel, const float* x, int n) {
    const ScopedFlushToZero flush;
    ChannelState& c = channels_[std::size_t(channel)];
    // A caller may pass more than BlockSize samples. The buffers only grow, so `stageCounts_` says
    // how much of each is valid.
    if (int(stageSamples_[0].size()) < n) {
        for (auto& stage : stageSamples_) stage.resize(std::size_t(n));
        bandSquares_.resize(std::size_t(n));
    }
    float* y = stageSamples_[0].data();
    const double r = dcCoefficient_;
    float peak = 0;
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        if (config_.dcBlocker) {
            const double out = v - c.x1 + r * c.y1;
            c.x1 = v;
            c.y1 = out;
            v = out;
        }
        // The bands take the signal from here, before the weighting: A or C affects the wideband
        // level and the peak, not the band levels.
        y[i] = float(v);
        const double w = weighted_ ? c.weighting.Process(v) : v;
        c.wideband.Add(w * w);
        peak = std::max(peak, float(std::fabs(w)));
    }
    c.peak = peak;

    // Each stage halves the rate of the one before; its phase says which outputs it keeps.
    std::vector<int>& counts = stageCounts_;
    counts[0] = n;
    std::vector<int>& phases = decimatorPhase_[std::size_t(channel)];
    for (std::size_t s = 1; s < stageSamples_.size(); ++s) {
        const float* in = stageSamples_[s - 1].data();
        float* out = stageSamples_[s].data();
        CHalfBandDecimator& d = c.decimators[s - 1];
        int& phase = phases[s - 1];
        int kept = 0;
        for (int i = 0; i < counts[s - 1]; ++i) {
            // Every sample goes through the filter, also those whose output is dropped, because
            // its state depends on all of them.
            const float v = d.Process(in[i]);
            if (phase == 0)
                out[kept++] = v;
            // The phase carries over to the next block, which matters for odd counts: at 44100,
            // stage 1 holds 2205 samples, and stage 2 keeps 1103 of them in the first block and
            // 1102 in the next.
            phase ^= 1;
        }
        counts[s] = kept;
    }

    for (int b = 0; b < BandCount(); ++b) {
        const int stage = bands_[std::size_t(b)].stage;
        const float* in = stageSamples_[std::size_t(stage)].data();
        const int count = counts[std::size_t(stage)];
        // The filter runs on a local copy, with no call between its samples, so its states stay
        // in registers; the averagers take the block of squares after it.
        CBandFilter filter = c.filters[std::size_t(b)];
        double* squares = bandSquares_.data();
        for (int i = 0; i < count; ++i) {
            const double v = filter.Process(in[i]);
            squares[i] = v * v;
        }
        // The stored copy is flushed (a silent input would leave it in subnormal numbers): the
        // local one must not leave the loop, or it no longer stays in registers.
        c.filters[std::size_t(b)] = filter;
        c.filters[std::size_t(b)].FlushTinyStates();
        AveragerSet& averagers = c.bands[std::size_t(b)];
        averagers.AddAll(squares, count);
    }
}

// Indices are not checked. A one-channel meter is read as channel 0, whichever ring feeds it.
double CLevelMeterEngine::BandMeanSquare(int channel, int band, MeterTimeWeighting weighting) const {
    return channels_[std::size_t(channel)].bands[std::size_t(band)].Mean(weighting);
}

double CLevelMeterEngine::WidebandMeanSquare(int channel, MeterTimeWeighting weighting) const {
    return channels_[std::size_t(channel)].wideband.Mean(weighting);
}
