// impedance/Estimation.cpp — the parameter estimation behind the three loudspeaker
// parameter dialogs.
#include "impedance/Estimation.h"
#include "dsp/MathConstants.h"

#include "impedance/ImpedanceReport.h"
#include "impedance/ParameterFit.h"
#include "impedance/PrintfText.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

constexpr char kBadData[] = "Bad Measurement Data!";


bool HasPoints(const CImpCurve* curve) { return curve && curve->count > 0; }

// A magnitude of the curves' report lines, short from a megohm on as the read-outs print it.
std::string OhmText(double ohm) { return OhmNumberText(ohm) + " ohm"; }

// The resonance moved to the linear zero crossing of the phase when the phase changes sign
// between the point below and the resonance point.
float ResonanceFrequency(const CImpCurve& curve, int index) {
    float fs = curve.frequency[index];
    if (index > 0) {
        const float below = curve.phase[index - 1], at = curve.phase[index];
        if ((below < 0 && at > 0) || (below > 0 && at < 0))
            fs -= std::fabs((curve.frequency[index - 1] - fs) * at / (at - below));
    }
    return fs;
}

// Mechanical Q from the resonance peak: the mean of the one-point estimates
// sqrt((r0^2 - r^2) / (r^2 - 1)) Fs / (Fs^2/f - f) from the first point above sqrt(r0) Re,
// over half the points from there to the resonance. NaN when a point gives no real value.
double PeakQms(const CImpCurve& curve, int resonanceIndex, double fs, double re, double r0) {
    const double z1 = std::sqrt(r0) * re;
    int i1 = 0;
    while (i1 < curve.count - 1 && !(curve.magnitude[i1] > z1)) ++i1;
    auto onePoint = [&](int i) {
        const double f = curve.frequency[i], r = curve.magnitude[i] / re;
        const double f2 = fs * fs / f;
        return std::sqrt((r0 * r0 - r * r) / (r * r - 1)) * fs / (f2 - f);
    };
    double qms = onePoint(i1);
    const int n = (resonanceIndex - i1) / 2;
    if (n > 2) {
        for (int i = i1 + 1; i < i1 + n; ++i) qms += onePoint(i);
        qms /= n;
    }
    return qms;
}

bool Impossible(double value) { return !std::isfinite(value) || value <= 0; }

// What a report may stand for: every value finite, the resonance, resistance, Q factors and
// (once computed) the mechanical ones above zero. A fit pulled off by one wild point or a
// frequency far out of order can end anywhere, also where a formula after it has no real value.
bool PhysicalModel(const SpeakerModel& m) {
    for (float value : {m.Fs, m.Re, m.Qts, m.Qes, m.Qms})
        if (Impossible(value)) return false;
    for (float value : {m.Le, m.L2, m.R2, m.L3, m.R3, m.K})
        if (!std::isfinite(value)) return false;
    if (!(m.flags & SpeakerModel::kMechanicalComputed)) return true;
    for (float value : {m.Sd, m.Mms, m.Cms, m.Vas, m.Bl, m.Rms, m.ETA})
        if (Impossible(value)) return false;
    return std::isfinite(m.Lp);
}

}  // namespace

CurveResonance ResonanceOf(const CImpCurve& curve) {
    CurveResonance r;
    int minimumIndex = 0;
    if (curve.count <= 0) return r;
    curve.FindResonanceAndMinimum(r.index, r.zmax, minimumIndex, r.zmin);
    r.fs = curve.frequency[r.index];
    return r;
}

TspEstimation::TspEstimation(EstimationMethod method, const CImpCurve* measured, const CImpCurve* overlay)
    : method_(method), measured_(measured), overlay_(HasPoints(overlay) ? overlay : nullptr) {
    if (method_ == EstimationMethod::FixedMass) overlay_ = nullptr;
    auto badResonance = [](const CurveResonance& r) { return r.zmin < 0.01f || r.zmax < 0.01f || r.zmax / r.zmin < 1.05f; };
    first_ = ResonanceOf(*measured_);
    bad_ = badResonance(first_);
    std::string& text = initialReport_;
    text = "Impedance data:\r\n";
    text += "Z1max =  " + OhmText(first_.zmax) + "\r\n";
    text += PrintfText("Fso1 = %.1f Hz\r\n", first_.fs);
    text += "Z1min = " + OhmText(first_.zmin) + "\r\n";
    text += "\r\n";
    if (!overlay_) return;
    second_ = ResonanceOf(*overlay_);
    bad_ = bad_ || badResonance(second_);
    text += "Overly data:\r\n";
    text += "Z2max =  " + OhmText(second_.zmax) + "\r\n";
    text += PrintfText("Fso2 = %.1f Hz\r\n", second_.fs);
    text += "Z2min = " + OhmText(second_.zmin) + "\r\n";
    if (first_.fs == second_.fs) bad_ = true;
    if (bad_) {
        text += "\r\nBad measurement data!\r\n";
        return;
    }
    const double shift = std::fabs(first_.fs - second_.fs) / std::max(first_.fs, second_.fs) * 100;
    text += PrintfText("\r\nFrequency shift = %.1f %%\r\n", shift);
    text += method_ == EstimationMethod::AddedMass ? "( optimal shift is 20% to 50%)\r\n"
                                                   : "( optimal shift is 20% to 40%)\r\n";
    if (shift < 5) {
        bad_ = true;
        text += "\r\n";
        text += "Can't reliable estimate parameters!\r\n";
        text += "Please, repeat measurements!";
    }
}

bool TspEstimation::Calculate(EstimationInputs& inputs) {
    model_.flags = 0;
    constantComplianceUsed_ = inputs.constantCompliance;
    if (bad_) {
        ShowMessage(kBadData);
        return false;
    }
    // The free-air curve is the one of lower resonance for the box (the box raises it) and
    // of higher resonance for the added mass (the mass lowers it).
    const CImpCurve* freeAir = measured_;
    const CImpCurve* second = nullptr;
    if (overlay_) {
        const bool overlayIsFree = method_ == EstimationMethod::ClosedBox ? second_.fs <= first_.fs
                                                                          : second_.fs >= first_.fs;
        freeAir = overlayIsFree ? overlay_ : measured_;
        second = overlayIsFree ? measured_ : overlay_;
    }
    bool completed = FreeAir(*freeAir, inputs);
    if (completed) {
        if (method_ == EstimationMethod::FixedMass)
            FixedMass(inputs);
        else if (second && method_ == EstimationMethod::ClosedBox)
            completed = ClosedBox(*second, inputs);
        else if (second)
            completed = AddedMass(*second, inputs);
        if (completed && !PhysicalModel(model_)) {
            ShowMessage(kBadData);
            completed = false;
        }
    }
    if (!completed) model_.flags = 0;
    return completed;
}

bool TspEstimation::FreeAir(const CImpCurve& curve, EstimationInputs& inputs) {
    double re = inputs.dcResistance;
    int iR = 0, iM = 0;
    float zmax = 0, zmin = 0;
    curve.FindResonanceAndMinimum(iR, zmax, iM, zmin);
    const double fs = ResonanceFrequency(curve, iR);
    const int last = curve.count - 1;
    const bool optimisation = inputs.estimateRe || inputs.estimateInductance || inputs.useLse;
    const bool reachesHigh = curve.frequency[last] >= 19900 || curve.frequency[last] >= 100 * fs;
    const bool inductiveTop = curve.phase[last] >= 1;
    if (optimisation && (!inductiveTop || !reachesHigh)) {
        if (!AskOkCancel("Can't optimize or estimate inductance or DC resistance from reduced number of "
                      "frequencies!\nDo you want to continue without optimization?"))
            return false;
        inputs.estimateRe = inputs.estimateInductance = inputs.useLse = false;
    }
    if (inputs.estimateRe) {
        re = std::min(0.9 * zmin, curve.magnitude[0] * std::cos(curve.phase[0] * kPi / 180));
    } else if (re > zmin) {
        ShowMessage(method_ == EstimationMethod::ClosedBox ? "Enter DC resistance lower than minimum impedance!"
                                                           : "Enter DC resistance that is smaller than minimum impedance!");
        return false;
    }
    const double fmin = curve.frequency[iM];
    const double r0 = zmax / re;
    const double qms = PeakQms(curve, iR, fs, re, r0);
    const double qes = qms / (r0 - 1);
    const double qts = qes * qms / (qes + qms);
    // A resonance without a usable flank (a point above Zmax, or the first point above the
    // flank level at Fs itself) has no real Q: that is no measurement of a driver.
    if (Impossible(qms) || Impossible(qes) || Impossible(qts)) {
        ShowMessage(kBadData);
        return false;
    }
    SpeakerModel& m = model_;
    m.Fs = float(fs);
    m.Re = float(re);
    m.Le = inductiveTop ? float(re / (((fmin / fs) * (fmin / fs) - 1) * kTwoPi * fs * qes)) : 0.0f;
    m.R2 = m.L2 = 0;
    m.Qts = float(qts);
    m.Qes = float(qes);
    m.Qms = float(qms);
    m.flags = SpeakerModel::kResonanceComputed;
    freeAirZmax_ = zmax;
    if (inductiveTop) EstimateInductanceStart(m, curve);
    if (inputs.estimateRe)
        FitMotionalModel(m, curve, true);
    else if (inputs.useLse)
        FitMotionalModel(m, curve, false);
    if (inputs.estimateInductance) FitInductanceModel(m, curve, inputs.inductanceKind);
    return true;
}

bool TspEstimation::SecondCurveResonance(const CImpCurve& curve, const EstimationInputs& inputs, float& fsB,
                                         float& qesB) const {
    int index = 0;
    float zmaxB = 0;
    curve.FindResonance(index, zmaxB);
    fsB = ResonanceFrequency(curve, index);
    const double r0 = zmaxB / model_.Re;
    const double qms = PeakQms(curve, index, fsB, model_.Re, r0);
    const double qes = qms / (r0 - 1);
    if (Impossible(qms) || Impossible(qes)) return false;
    qesB = float(qes);
    if (inputs.useLse) {
        SpeakerModel copy = model_;
        copy.Fs = fsB;
        copy.Qms = float(qms);
        copy.Qes = float(qes);
        copy.Qts = float(qes * qms / (qes + qms));
        FitMotionalModel(copy, curve, false);
        fsB = copy.Fs;
        qesB = copy.Qes;
    }
    return true;
}

void TspEstimation::StoreMechanical(float sd, float bl, float cms, float mms, float rms, float vas, float lp,
                                    float eta) {
    model_.Sd = sd;
    model_.Bl = bl;
    model_.Cms = cms;
    model_.Mms = mms;
    model_.Rms = rms;
    model_.Vas = vas;
    model_.Lp = lp;
    model_.ETA = eta;
    model_.flags |= SpeakerModel::kMechanicalComputed;
}

bool TspEstimation::ClosedBox(const CImpCurve& box, const EstimationInputs& inputs) {
    float fsB = 0, qesB = 0;
    const double fs = model_.Fs, re = model_.Re, qes = model_.Qes;
    const double vb = inputs.boxVolumeLitres / 1000.0;
    const double vas = SecondCurveResonance(box, inputs, fsB, qesB) ? (fsB * qesB / (fs * qes) - 1) * vb : NAN;
    // The box can only raise Fs·Qes; a curve that does not is no box measurement of this
    // driver and would give a negative volume with no real Bl.
    if (Impossible(vas)) {
        ShowMessage(kBadData);
        return false;
    }
    const double a = inputs.diameterCm / 200.0;
    const double sd = kPi * a * a;
    const double cms = vas / (140449.48 * sd * sd);
    const double mms = 1 / (cms * (kTwoPi * fs) * (kTwoPi * fs));
    const double eta = 0.0034202896 * sd * sd * fs / (mms * qes);
    const double lp = 20 * std::log10(2.83 / std::sqrt(re)) + 10 * std::log10(eta) + 112.1;
    const double bl = std::sqrt(kTwoPi * 345 * eta * mms * mms * re / (1.18 * sd * sd));
    const double rms = bl * bl / (freeAirZmax_ - re);
    StoreMechanical(float(sd), float(bl), float(cms), float(mms), float(rms), float(vas), float(lp), float(eta));
    return true;
}

namespace {

// Vas, Bl, efficiency and level from a known moving mass; shared by both mass methods.
struct MassDerived {
    double cms, vas, bl, eta, lp, rms;
};
MassDerived FromMovingMass(double mms, double sd, double fs, double re, double qes, double zmax) {
    MassDerived d;
    d.cms = 1 / (mms * (kTwoPi * fs) * (kTwoPi * fs));
    d.vas = 140449.48 * sd * sd * d.cms;
    d.bl = std::sqrt(kTwoPi * fs * mms * re / qes);
    d.eta = 1.18 * sd * sd * d.bl * d.bl / (kTwoPi * 345 * re * mms * mms);
    d.lp = 20 * std::log10(2.83 / std::sqrt(re)) + 10 * std::log10(d.eta) + 112.1;
    d.rms = d.bl * d.bl / (zmax - re);
    return d;
}

}  // namespace

void TspEstimation::FixedMass(const EstimationInputs& inputs) {
    const double a = inputs.diameterCm / 200.0;
    const double sd = kPi * a * a;
    // The air load on both sides of a piston in a baffle, half of it without one.
    const double airLoad = inputs.infiniteBaffle ? 1.1316 : 0.5658;
    const double mms = inputs.massGrams / 1000.0 + airLoad * std::pow(sd, 1.5);
    const MassDerived d = FromMovingMass(mms, sd, model_.Fs, model_.Re, model_.Qes, first_.zmax);
    StoreMechanical(float(sd), float(d.bl), float(d.cms), float(mms), float(d.rms), float(d.vas), float(d.lp),
                    float(d.eta));
}

bool TspEstimation::AddedMass(const CImpCurve& loaded, const EstimationInputs& inputs) {
    float fsB = 0, qesB = 0;
    if (!SecondCurveResonance(loaded, inputs, fsB, qesB)) {
        ShowMessage(kBadData);
        return false;
    }
    const double fs = model_.Fs, re = model_.Re, qes = model_.Qes;
    const double madd = inputs.massGrams / 1000.0;
    const double k = fs / fsB, r = qesB / qes;
    double mms = madd / (k * k - 1);
    if (!inputs.constantCompliance) {
        if (r < 1) {
            ShowMessage("Constant compliance assumed in estimation of Mms!", MessageKind::Information);
        } else {
            mms = madd / (k * r - 1);
        }
    }
    // A mass that does not lower the resonance gives no moving mass.
    if (Impossible(mms)) {
        ShowMessage(kBadData);
        return false;
    }
    const double a = inputs.diameterCm / 200.0;
    const double sd = kPi * a * a;
    const MassDerived d = FromMovingMass(mms, sd, fs, re, qes, freeAirZmax_);
    StoreMechanical(float(sd), float(d.bl), float(d.cms), float(mms), float(d.rms), float(d.vas), float(d.lp),
                    float(d.eta));
    return true;
}

std::string TspEstimation::Report(const EstimationInputs& inputs) const {
    const SpeakerModel& m = model_;
    std::string text = method_ == EstimationMethod::ClosedBox ? "Loudspeaker Parameters\r\n"
                                                              : "Loudspeaker parameters:\r\n\r\n";
    text += PrintfText("Fs  = %.2f Hz\r\n", m.Fs);
    text += PrintfText("Re  = %.2f ohm[dc]\r\n", m.Re);
    text += PrintfText("Le  = %.2f uH\r\n", m.Le * 1000000.0);
    text += PrintfText("L2  = %.2f uH\r\n", m.L2 * 1000000.0);
    text += PrintfText("R2  = %.2f ohm\r\n", m.R2);
    if (m.flags & SpeakerModel::kWithSemiInductance) text += PrintfText("Ke  = %f sH\r\n", m.K);
    if (m.flags & SpeakerModel::kWithL3R3) {
        text += PrintfText("L3  = %.2f uH\r\n", m.L3 * 1000000.0);
        text += PrintfText("R3  = %.2f ohm\r\n", m.R3);
    }
    text += PrintfText("Qt  = %.2f\r\n", m.Qts);
    text += PrintfText("Qes = %.2f\r\n", m.Qes);
    text += PrintfText("Qms = %.2f\r\n", m.Qms);
    if (!(m.flags & SpeakerModel::kMechanicalComputed)) {
        text += "\r\nLoad overlay data,\r\nto calculate all parameters!\r\n";
        return text;
    }
    text += PrintfText("Mms = %.2f grams\r\n", m.Mms * 1000.0);
    text += PrintfText("Rms = %f kg/s\r\n", m.Rms);
    text += PrintfText("Cms = %f mm/N\r\n", m.Cms * 1000.0);
    text += PrintfText("Vas = %.2f liters\r\n", m.Vas * 1000.0);
    text += PrintfText("Sd= %.2f cm^2\r\n", m.Sd * 10000.0);
    text += PrintfText("Bl  = %f Tm\r\n", m.Bl);
    text += PrintfText("ETA = %.2f %%\r\n", m.ETA * 100.0);
    text += PrintfText("Lp(2.83V/1m) = %.2f dB\r\n", m.Lp);
    text += "\r\n";
    const double diameter = inputs.diameterCm / 200.0 * 2 * 100;
    switch (method_) {
    case EstimationMethod::ClosedBox:
        text += "Closed Box Method:\r\n";
        text += inputs.infiniteBaffle ? "Driver mounted in baffle and in closed box\r\n"
                                      : "Driver unbaffled and in the closed box\r\n";
        text += PrintfText("Box volume = %.2f liters\r\n", inputs.boxVolumeLitres);
        text += PrintfText("Diameter= %.2f cm\r\n", diameter);
        break;
    case EstimationMethod::FixedMass:
        text += "Fixed Mass Method:\r\n";
        text += inputs.infiniteBaffle ? "Driver mounted in baffle\r\n" : "Driver unbaffled in free air\r\n";
        text += PrintfText("Membrane mass = %.2f g\r\n", inputs.massGrams);
        text += PrintfText("Membrane diameter= %.2f cm\r\n", diameter);
        break;
    case EstimationMethod::AddedMass:
        text += constantComplianceUsed_ ? "Added Mass - Constant Cms Method:\r\n"
                                        : "Added Mass - Constant Bl Method:\r\n";
        text += inputs.infiniteBaffle ? "Driver mounted in baffle\r\n" : "Driver unbaffled \r\n";
        text += PrintfText("Added mass = %.2f grams\r\n", inputs.massGrams);
        text += PrintfText("Membrane Diameter= %.2f cm\r\n", diameter);
        break;
    }
    return text;
}

std::vector<std::string> TspEstimation::CsvLines(char decimalSeparator) const {
    const SpeakerModel& m = model_;
    const bool box = method_ == EstimationMethod::ClosedBox;
    std::vector<std::string> lines;
    lines.push_back("Parameter, Value, Dim");
    lines.push_back(PrintfText("Fs, %.2f, Hz", m.Fs));
    lines.push_back(PrintfText("Re, %.2f, ohm[dc]", m.Re));
    lines.push_back(PrintfText("Qt, %.2f, -", m.Qts));
    lines.push_back(PrintfText("Qes, %.2f, -", m.Qes));
    lines.push_back(PrintfText(box ? "Qms, %.2f, - " : "Qms, %.2f, -", m.Qms));
    if (m.flags & SpeakerModel::kMechanicalComputed) {
        lines.push_back(PrintfText("Mms, %.2f, grams", m.Mms * 1000.0));
        lines.push_back(PrintfText("Rms, %f, kg/s", m.Rms));
        lines.push_back(box ? PrintfText("Cms, %f, m/N", m.Cms) : PrintfText("Cms, %f, mm/N", m.Cms * 1000.0));
        lines.push_back(PrintfText("Vas, %.2f, liters", m.Vas * 1000.0));
        lines.push_back(PrintfText("Sd, %.2f, cm^2", m.Sd * 10000.0));
        lines.push_back(PrintfText("Bl, %f, Tm", m.Bl));
        lines.push_back(PrintfText("ETA,  %.2f, %%", m.ETA * 100.0));
        lines.push_back(PrintfText("Lp(2.83V/1m), %.2f, dB", m.Lp));
    }
    lines.push_back(" , , ");
    lines.push_back(PrintfText("Le, %.2f, uH", m.Le * 1000000.0));
    lines.push_back(PrintfText("L2, %.2f, uH", m.L2 * 1000000.0));
    lines.push_back(PrintfText("R2, %.2f, ohm", m.R2));
    if (m.flags & SpeakerModel::kWithL3R3) {
        lines.push_back(PrintfText("L3, %.2f, uH", m.L3 * 1000000.0));
        lines.push_back(PrintfText("R3, %.2f, ohm", m.R3));
    } else {
        lines.push_back("L3, 0, uH");
        lines.push_back("R3, 0, ohm");
    }
    if (m.flags & SpeakerModel::kWithSemiInductance) lines.push_back(PrintfText("Ke, %f, sH", m.K));
    if (decimalSeparator == ',') {
        for (std::string& line : lines) {
            std::replace(line.begin(), line.end(), ',', ';');
            std::replace(line.begin(), line.end(), '.', ',');
        }
    }
    return lines;
}

bool TspEstimation::WriteCsv(const std::string& path, char decimalSeparator) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : CsvLines(decimalSeparator)) out << line << "\r\n";
    return static_cast<bool>(out.flush());
}
