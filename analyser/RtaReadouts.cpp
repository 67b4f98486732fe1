// analyser/RtaReadouts.cpp — level offsets, distortion read-outs and their texts.
#include "analyser/RtaReadouts.h"

#include "dsp/Distortion.h"
#include "dsp/SpectrumUtils.h"
#include "dsp/WindowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The voltage or pressure reference shared by the level offset and the RMS read-out.
double UnitOffset(const RtaCalibration& cal) {
    // FullScale has to be above zero for the logarithm. The 3 dB keeps the voltage reading at RMS:
    // the sine that the 6 dB of dBFS mode brings to 0 dBFS reads 3 dB below full-scale volts here.
    // A FullScale of 2 gives 6.02 + 3 = 9.02 dB.
    double b = 20.0 * std::log10(double(cal.FullScale)) + 3.0;
    // A microphone in use takes precedence, so LevelUnits has no effect then. 20 log10(0.00002) is
    // -93.98, so a level re 20 uPa reads 93.98 dB higher than the same level re 1 Pa.
    if (cal.MicInUse) {
        if (cal.SplUnits == 1)
            b -= 20.0 * std::log10(double(cal.MicSensitivity));
        else
            b -= 20.0 * std::log10(double(cal.MicSensitivity) * 0.00002);
    } else if (cal.LevelUnits == 1) {
        // 20 log10(0.775) is -2.21, so dBu reads 2.21 dB above dBV.
        b -= 20.0 * std::log10(0.775);
    }
    return b;
}

// The format must hold exactly one conversion for a double; longer results are cut to 63
// characters.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

double RtaLevelOffset(const RtaCalibration& cal) {
    const int kind = cal.SpectrumMode == 2 ? 1 : 2;
    double l0 = 20.0 * std::log10(double(GetWindowCorrection(cal.WindowType, kind)));
    // dBFS returns before the unit offset, so full scale, microphone and level units do not move
    // it.
    if (cal.SpectrumMode == 0)
        return l0 + 6.0;
    l0 += UnitOffset(cal);
    // Divides the bin's power by its width, which must be above zero: a Df of 0.5 Hz raises the
    // level by 3.01 dB.
    if (cal.SpectrumMode == 2)
        l0 -= 10.0 * std::log10(double(cal.Df));
    return l0;
}

const char* RtaUnitName(const RtaCalibration& cal) {
    if (cal.SpectrumMode == 0)
        return "dBFS";
    if (cal.MicInUse)
        return cal.SplUnits == 1 ? "dB re 1 Pa" : "dB re 20 uPa";
    return cal.LevelUnits == 1 ? "dBu" : "dBV";
}

const char* WeightingSuffix(int weighting) {
    switch (weighting) {
    case 1: return "(A)";
    case 2: return "(B)";
    case 3: return "(C)";
    default: return "";
    }
}

std::string FormatPercentReadout(const char* label, double v) {
    // The comparisons are strict, so exactly 0.1 still gets three decimals: 5 gives "5.00%", 0.1
    // gives "0.100%" and 0 gives "0.0000000%".
    const char* decimals = v > 0.1 ? "%.2f" : v > 0.01 ? "%.3f" : v > 0.001 ? "%.4f"
                         : v > 0.0001 ? "%.5f" : v > 0.00001 ? "%.6f" : "%.7f";
    return std::string(label) + Printf(decimals, v) + "%";
}

void TwoSineTones(const GeneratorSettings& gen, float* low, float* high) {
    float a = 13000, b = 14000;
    if (gen.TwoSineType == 1) {
        a = 250;
        b = 8000;
    } else if (gen.TwoSineType == 2) {
        // The user's pair may come in either order; the min and max below sort it, so that the
        // ratio high / low in ComputeRtaReadouts is at least 1 for positive tones.
        a = gen.SineFr1User;
        b = gen.SineFr2User;
    }
    *low = std::min(a, b);
    *high = std::max(a, b);
}

void ComputeRtaReadouts(const float* Pc, int m, float df, const RtaReadoutOptions& o,
                        const GeneratorSettings& gen, RtaReadouts* out) {
    const double s = WeightedPowerSum(Pc, m, df, o.Weighting);
    // A sum of zero has no logarithm, so silence gets a floor of -200 dB.
    out->RmsPowerLevel = s > 0 ? 10.0 * std::log10(s) : -200.0;
    // Without clearing, texts of an earlier generator or switch setting would stay, and the
    // low-order figures would be appended to an old ImdText. The numbers are not reset: a branch
    // that does not run leaves its figures from before.
    out->ThdText.clear();
    out->ThdNText.clear();
    out->ImdText.clear();

    // The RMS sum above takes the weighting in any case; the distortion figures take it only when
    // FrWeightedDist is set, and plain THD does not take it at all.
    const int distWeighting = o.FrWeightedDist ? o.Weighting : 0;
    const int normalise = o.NormalizeThdFullPower;
    auto thdAndNoise = [&](bool atGeneratorFrequency) {
        if (o.ShowThd) {
            out->Thd = atGeneratorFrequency ? ComputeThdAt(Pc, m, df, gen.SineFr, normalise)
                                            : ComputeThd(Pc, m, df, normalise);
            out->ThdText = FormatPercentReadout("THD =", out->Thd);
        }
        if (o.ShowThdN) {
            out->ThdN = ComputeThdN(Pc, m, df, distWeighting, o.ThdnLowFr, normalise);
            out->ThdNText = FormatPercentReadout("THD+N =", out->ThdN) + WeightingSuffix(distWeighting);
        }
    };

    // Tested before the ShowMultitoneDist branch, so that switch has no say over DIM. The figure
    // is computed whatever ShowImd says; RtaReadoutLine decides whether it appears.
    if (gen.SpectrumGenType == 8 && gen.MultitoneType == 4) {
        out->Imd = ComputeDim(Pc, m, df, gen.NumTones, gen.Tones);
        out->ImdText = FormatPercentReadout("DIM =", out->Imd);
    } else if (gen.SpectrumGenType == 8 && o.ShowMultitoneDist) {
        out->Tdn = ComputeTdn(Pc, m, df, distWeighting, gen.NumTones, gen.Tones);
        // TD+N has no text of its own: it uses ThdNText, which RtaReadoutLine picks up for
        // multitone signals.
        out->ThdNText = FormatPercentReadout("TD+N =", out->Tdn);
        if (distWeighting == 1)
            out->ThdNText += " (A)";
    } else if (gen.SpectrumGenType == 7) {
        float low, high;
        TwoSineTones(gen, &low, &high);
        // The ratio chooses the method: 8000 / 250 = 32 is SMPTE, 14000 / 13000 = 1.08 is DFD, and
        // a ratio from 2 up to 7 gets the general figure, which has no low-order parts.
        const double r = high / low;
        double part2 = 0, part3 = 0;
        const bool smpte = r >= 7;
        const bool dfd = r < 2;
        if (dfd)
            out->Imd = ComputeImdDfd(Pc, m, df, low, high, &part2, &part3);
        else if (smpte)
            out->Imd = ComputeImdSmpte(Pc, m, df, low, high, &part2, &part3);
        else
            out->Imd = ComputeImd(Pc, m, df, low, high, 0);
        if (out->Imd != 0 && o.ShowImd)
            out->ImdText = FormatPercentReadout(smpte ? "SMPTE IMD =" : "IMD =", out->Imd);
        // Independent of ShowImd: with that off, ImdText starts with the two separating spaces. A
        // third-order part of zero is left out.
        if (o.ShowLowOrderImd && (smpte || dfd)) {
            out->ImdText += "  " + FormatPercentReadout(smpte ? "MD2 =" : "DFD2 =", part2);
            if (part3 != 0)
                out->ImdText += "  " + FormatPercentReadout(smpte ? "MD3 =" : "DFD3 =", part3);
        }
    } else if (gen.SpectrumGenType == 6) {
        thdAndNoise(true);
    } else {
        // A multitone with ShowMultitoneDist off also ends up here, but RtaReadoutLine shows these
        // texts for types 0 and 6 only.
        thdAndNoise(false);
    }
}

std::string FormatRmsText(double rmsPowerLevel, const RtaCalibration& cal, int weighting) {
    // The RMS level sums over the bins, so it takes correction kind 1 in every mode, and in PSD
    // mode no bin width is taken off as RtaLevelOffset does for a density.
    double level = rmsPowerLevel + 20.0 * std::log10(double(GetWindowCorrection(cal.WindowType, 1)));
    const char* format = "RMS = %+6.1f dBFS%s";
    if (cal.SpectrumMode == 0) {
        level += 6.0;
    } else {
        level += UnitOffset(cal);
        if (cal.MicInUse)
            format = cal.SplUnits == 1 ? "RMS = %+6.1f dB re 1 Pa%s" : "RMS = %+6.1f dB re 20 uPa%s";
        else
            format = cal.LevelUnits == 1 ? "RMS = %+6.1f dBu%s" : "RMS = %+6.1f dBV%s";
    }
    char text[96];
    std::snprintf(text, sizeof text, format, level, WeightingSuffix(weighting));
    return text;
}

std::vector<std::string> RtaReadoutLine(const RtaReadouts& r, const std::string& rmsText,
                                        const RtaReadoutOptions& o, const GeneratorSettings& gen) {
    std::vector<std::string> line;
    if (o.ShowRms)
        line.push_back(rmsText);
    switch (gen.SpectrumGenType) {
    case 7:
        // One text carries both the total and the low-order figures, so either switch brings it
        // in. It may be empty, and then still takes a place in the line.
        if (o.ShowImd || o.ShowLowOrderImd)
            line.push_back(r.ImdText);
        break;
    case 8:
        if (gen.MultitoneType == 4) {
            if (o.ShowImd)
                line.push_back(r.ImdText);
        } else if (o.ShowMultitoneDist) {
            line.push_back(r.ThdNText);
        }
        break;
    case 0:
    case 6:
        if (o.ShowThd)
            line.push_back(r.ThdText);
        if (o.ShowThdN)
            line.push_back(r.ThdNText);
        break;
    default:
        break;
    }
    return line;
}
