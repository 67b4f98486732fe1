// impedance/ParameterFit.cpp — the loudspeaker model's least-squares fits.
#include "impedance/ParameterFit.h"
#include "dsp/MathConstants.h"

#include "dsp/Rand15.h"
#include "platform/UserMessages.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

namespace {

// Fits the equivalent-circuit parameters of a loudspeaker to a measured impedance curve, in two
// parts that lean on each other. The motional fit first subtracts the inductance the model already
// holds, and both inductance routines subtract the motional part, so each needs the other's values
// in the model beforehand. The linear estimate supplies Le, R2 and L2 from which the iterative
// inductance fit can start. Both iterative fits copy the model into an array of doubles, pass it
// through CurveFit to the Levenberg-Marquardt solver and copy the result back as floats. The
// random restarts share one sequence that lives as long as the process.
constexpr double kDegToRad = 0.017453292;
using Complex = std::complex<double>;

struct FitData {
    const double* x;
    const double* y;
    FitModelFunction model;
};

// The residual is measured minus model at each point. privateData must point to the FitData that
// CurveFit holds on its stack until the solver returns.
int FitResidual(int pointCount, int, const double* p, double* residuals, void* privateData) {
    const auto* data = static_cast<const FitData*>(privateData);
    for (int i = 0; i < pointCount; ++i) residuals[i] = data->y[i] - data->model(data->x[i], p);
    return 0;
}

// Real and imaginary part of j w L2 R2 / (R2 + j w L2). With r2 = 3 and omega * l2 = 4, d is 25
// and the result is 1.92 + 1.44j. The negated test also catches a NaN.
Complex ParallelL2R2(double omega, double r2, double l2) {
    const double d = omega * omega * l2 * l2 + r2 * r2;
    if (!(d > 0)) return {0, 0};
    return {omega * omega * l2 * l2 * r2 / d, omega * r2 * r2 * l2 / d};
}

// p: kind 0 (Le, R2, L2), kind 1 (Le, R2, L2, R3, L3), kind 2 (Le, R2, L2, K).
Complex InductanceComplex(int kind, double frequency, const double* p) {
    const double omega = kTwoPi * frequency;
    const Complex branch = ParallelL2R2(omega, p[1], p[2]);
    if (kind == 1) return Complex(0, omega * p[0]) + branch + ParallelL2R2(omega, p[3], p[4]);
    if (kind == 2) {
        // K * sqrt(j w) has equal real and imaginary parts, K * sqrt(w / 2), because sqrt(j) is (1
        // + j) / sqrt(2).
        const double o = p[3] * std::sqrt(omega / 2);
        const Complex zk(o, o);
        const Complex sum = zk + branch;
        // With K and the branch both zero the parallel formula would be 0 / 0, so only the Le term
        // is left.
        return Complex(0, omega * p[0]) + (std::abs(sum) > 0 ? zk * branch / sum : Complex(0, 0));
    }
    return Complex(0, omega * p[0]) + branch;
}

// FitModelFunction has no argument for the kind, so each kind gets a wrapper that fixes it.
double Kind0(double f, const double* p) { return std::abs(InductanceComplex(0, f, p)); }
double Kind1(double f, const double* p) { return std::abs(InductanceComplex(1, f, p)); }
double Kind2(double f, const double* p) { return std::abs(InductanceComplex(2, f, p)); }

// Magnitude and phase in degrees become a complex impedance, so that a modelled part can be
// subtracted as a vector before the magnitude is taken.
Complex Measured(const CImpCurve& curve, int i) {
    const double phase = curve.phase[i] * kDegToRad;
    return Complex(curve.magnitude[i] * std::cos(phase), curve.magnitude[i] * std::sin(phase));
}

// The fits need a resonance below a minimum that lies at least `margin` points below the
// curve's end, and an inductive top.
bool CurveAllowsFit(const CImpCurve& curve, int margin, int& resonance, int& minimum) {
    float zmax = 0, zmin = 0;
    if (curve.count < 2) return false;
    curve.FindResonanceAndMinimum(resonance, zmax, minimum, zmin);
    // The phase is read at the last point but one, which is why a count under 2 is refused before
    // this.
    return minimum != resonance && minimum <= curve.count - margin && curve.phase[curve.count - 2] > 0;
}

void ReportFitStatus(int status) {
    if (const char* message = FitStatusMessage(status)) ShowMessage(message);
}

// Created at the first call and returned by reference, so successive fits continue the sequence
// and a reset can assign to it.
Rand15& RestartSequence() {
    static Rand15 sequence(1);
    return sequence;
}

}  // namespace

int CurveFit(int parameterCount, double* p, const LmParameterLimits* limits, const LmConfiguration* configuration,
             int pointCount, const double* x, const double* y, FitModelFunction model) {
    FitData data{x, y, model};
    return LevenbergMarquardtFit(FitResidual, pointCount, parameterCount, p, limits, configuration, &data);
}

double MotionalMagnitude(double frequency, const double* p) {
    // Re (1 + (Qms/Qes) / (1 + j Qms (x - 1/x))) in the form that needs no case at x = 0.
    const double fs = p[0], qts = p[1], qms = p[2], re = p[3];
    const double x = fs != 0 ? frequency / fs : 0.0;
    const double b = 1 - x * x;
    const double c = qms != 0 ? x / qms : 0.0;
    const double t = qts != 0 ? x / qts : 0.0;
    const double d = (b * b + c * c) / re;
    // Catches the cases the division cannot handle, such as re = 0 or resonance with qms = 0. At x
    // = 1 with re = 6, qts = 0.5 and qms = 4, c is 0.25 and t is 2, giving re * qms / qts = 48.
    if (!(d > 0) || !std::isfinite(d)) return std::fabs(re);
    return std::abs(Complex((b * b + c * t) / d, b * (t - c) / d));
}

double InductanceMagnitude(int kind, double frequency, const double* p) {
    return std::abs(InductanceComplex(kind, frequency, p));
}

const char* FitStatusMessage(int status) {
    switch (status) {
    case 1: case 2: case 3: case 4: return nullptr;
    case 5: return "maximum number of iterations reached";
    case 6: return "ftol is too small; no further improvement";
    case 7: return "xtol is too small; no further improvement";
    case 8: return "gtol is too small; no further improvement";
    default: return "LSE minimization failed";
    }
}

int FitMotionalModel(SpeakerModel& model, const CImpCurve& curve, bool estimateRe) {
    int resonance = 0, minimum = 0;
    if (!CurveAllowsFit(curve, 21, resonance, minimum)) return 0;
    const int first = resonance / 2;
    // With Re free the points run up to the minimum; with Re held they stop halfway there.
    // Resonance 40 and minimum 100 give points 20 to 99 or 20 to 69.
    const int end = estimateRe ? minimum : resonance + (minimum - resonance) / 2;
    std::vector<double> x, y;
    for (int i = first; i < end; ++i) {
        x.push_back(curve.frequency[i]);
        y.push_back(std::abs(Measured(curve, i) - InductanceZ(model, curve.frequency[i])));
    }
    double p[4] = {model.Fs, model.Qts, model.Qms, model.Re};
    LmParameterLimits limits[4];
    for (LmParameterLimits& limit : limits) limit.hasLower = true;
    limits[3].fixed = !estimateRe;
    const int status = CurveFit(4, p, limits, nullptr, int(x.size()), x.data(), y.data(), MotionalMagnitude);
    ReportFitStatus(status);
    model.Fs = float(p[0]);
    model.Qts = float(p[1]);
    model.Qms = float(p[2]);
    model.Re = float(p[3]);
    // Qes is not fitted but follows from 1/Qts = 1/Qms + 1/Qes: 0.4 and 2 give 0.5.
    model.Qes = model.Qts * model.Qms / (model.Qms - model.Qts);
    return status;
}

int FitInductanceModel(SpeakerModel& model, const CImpCurve& curve, int kind) {
    int resonance = 0, minimum = 0;
    if (kind < 0 || kind > 2 || !CurveAllowsFit(curve, 21, resonance, minimum)) return 0;
    // Skips the first quarter between the minimum and the last point. With 201 points and the
    // minimum at 80, start is 110, n is 90 and step is 3, so 30 points are used; the integer step
    // lets that number reach 59.
    const int start = minimum + (curve.count - 1 - minimum) / 4;
    const int n = curve.count - 1 - start;
    if (n < 30) return 0;
    const int step = std::max(1, n / 30);
    std::vector<double> x, y;
    for (int i = start; i < start + n; i += step) {
        x.push_back(curve.frequency[i]);
        y.push_back(std::abs(Measured(curve, i) - MotionalZ(model, curve.frequency[i])));
    }
    const int pointCount = int(x.size());
    const FitModelFunction functions[3] = {Kind0, Kind1, Kind2};
    const int parameterCount = kind == 1 ? 5 : kind == 2 ? 4 : 3;
    double p[5] = {model.Le, model.R2, model.L2, 0, 0};
    if (kind == 1) {
        // Two equal branches of half R2 and half L2 in series have the impedance of the single
        // branch, so the fit starts from the same curve.
        p[1] = model.R2 / 2.0f;
        p[2] = model.L2 / 2.0f;
        p[3] = p[1];
        p[4] = p[2];
    } else if (kind == 2) {
        p[3] = 0.2;
    }
    LmParameterLimits limits[5];
    for (LmParameterLimits& limit : limits) limit.hasLower = true;
    LmConfiguration config;  // the solver's defaults are the settings these fits ask for
    config.maxIterations = kind == 2 ? 1000 : 200;

    int status = CurveFit(parameterCount, p, limits, &config, pointCount, x.data(), y.data(), functions[kind]);
    if (kind == 1 && status == kLmIterationLimit) {
        // p still holds the values where the first run stopped, so this run continues from them.
        config.maxIterations = 1000;
        status = CurveFit(parameterCount, p, limits, &config, pointCount, x.data(), y.data(), functions[kind]);
    }
    // For this kind the iteration limit, status 5, is accepted as a result; only other ends lead
    // to restarts.
    if (kind == 2 && !(status >= 1 && status <= 5)) {
        // Restart from scaled copies of where the last run stopped. r / 327 in integers is a
        // whole factor 0..100; a factor 0 puts that parameter on its lower limit.
        config.maxIterations = 300;
        for (int restart = 0; restart < 4; ++restart) {
            // Each parameter draws its own factor, and the factors act on what the previous
            // restart left in p.
            for (int j = 0; j < 4; ++j) p[j] *= std::abs(RestartSequence().Next() / 327);
            status = CurveFit(parameterCount, p, limits, &config, pointCount, x.data(), y.data(), functions[kind]);
            if (status > 0) break;
        }
    }
    ReportFitStatus(status);
    model.Le = float(p[0]);
    model.R2 = float(p[1]);
    model.L2 = float(p[2]);
    // Parameters that the chosen kind does not use are set to zero, so none stay behind from a fit
    // of another kind.
    if (kind == 1) {
        model.R3 = float(p[3]);
        model.L3 = float(p[4]);
        model.K = 0;
        model.flags |= SpeakerModel::kWithL3R3;
    } else if (kind == 2) {
        model.K = float(p[3]);
        model.R3 = model.L3 = 0;
        model.flags |= SpeakerModel::kWithSemiInductance;
    } else {
        model.R3 = model.L3 = model.K = 0;
        model.flags |= SpeakerModel::kInductanceFitted;
    }
    return status;
}

bool EstimateInductanceStart(SpeakerModel& model, const CImpCurve& curve) {
    int resonance = 0, minimum = 0;
    if (!CurveAllowsFit(curve, 31, resonance, minimum)) return false;
    // Starts two thirds of the way from the minimum to the last point. The margin of 31 leaves at
    // least 30 points above the minimum, hence n is at least 10.
    const int start = minimum + (curve.count - minimum - 1) * 2 / 3;
    const int n = curve.count - 1 - start;
    const int step = std::max(1, n / 20);
    std::vector<double> omegas, resistances;
    double s1 = 0, s2 = 0, s3 = 0, t1 = 0, t2 = 0;
    for (int i = start; i < start + n; i += step) {
        const double omega = kTwoPi * curve.frequency[i];
        const Complex z = Measured(curve, i) - MotionalZ(model, curve.frequency[i]);
        const double r = z.real(), xr = z.imag();
        // Sums of the normal equations for X = Le w + k R / w. The form is linear because the R2,
        // L2 branch has X / R = R2 / (w L2), which makes k equal to R2 / L2.
        s1 += omega * omega;
        s2 += r;
        s3 += r * r / (omega * omega);
        t1 += omega * xr;
        t2 += r * xr / omega;
        omegas.push_back(omega);
        resistances.push_back(r);
    }
    // X = Le w + k R / w; an exactly singular system (all R equal to a multiple of w, or
    // none at all) has no answer, and k = 0 would make L2 = R2 / k infinite.
    const double det = s1 * s3 - s2 * s2;
    if (det == 0 || !std::isfinite(det)) return false;
    const double le = std::fabs((s3 * t1 - s2 * t2) / det);
    const double k = std::fabs((s1 * t2 - s2 * t1) / det);
    if (k == 0 || !std::isfinite(k) || !std::isfinite(le)) return false;
    double sumUR = 0, sumUU = 0;
    for (size_t i = 0; i < omegas.size(); ++i) {
        // w is (omega L2 / R2) squared and u is the branch's resistance as a fraction of R2, 0.5
        // at omega = k. R2 is then the least-squares slope of the resistances over u.
        const double w = (omegas[i] / k) * (omegas[i] / k);
        const double u = w / (w + 1);
        sumUR += u * resistances[i];
        sumUU += u * u;
    }
    if (!(sumUU > 0)) return false;
    const double r2 = sumUR / sumUU;
    model.Le = float(le);
    model.R2 = float(r2);
    model.L2 = float(r2 / k);
    return true;
}

void ResetFitRestartSequence() { RestartSequence() = Rand15(1); }
