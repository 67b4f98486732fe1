// dsp/LevenbergMarquardt.h — bounded nonlinear least squares by the Levenberg-Marquardt method
// (MINPACK's trust-region form: forward-difference Jacobian, pivoted QR, ftol/xtol/gtol tests).
#pragma once

// Fills residuals[0..pointCount-1] for the parameters p[0..parameterCount-1]. A negative
// return value stops the fit, which then returns that value.
using LmResidualFunction = int (*)(int pointCount, int parameterCount, const double* p, double* residuals,
                                   void* privateData);

// One record per parameter; a default record leaves the parameter free and unbounded.
struct LmParameterLimits {
    bool fixed = false;
    bool hasLower = false;
    bool hasUpper = false;
    double lower = 0.0;
    double upper = 0.0;
};

// Without a configuration the fit uses these values, which are also what the voice-coil
// inductance fits ask for: every tolerance 1e-10, difference step from double precision,
// initial step bound 100 times the scaled start, at most 200 iterations.
struct LmConfiguration {
    double ftol = 1e-10;          // relative reduction of the sum of squares
    double xtol = 1e-10;          // relative change of the parameters
    double gtol = 1e-10;          // cosine between the residuals and the Jacobian's columns
    double epsfcn = 2.220446e-16; // relative error of the residuals; the difference step is its root
    double stepFactor = 100.0;    // initial trust-region radius over the scaled parameter norm
    int maxIterations = 200;      // 0: evaluate once and stop with the iteration-limit status
    int maxEvaluations = 0;       // 0: no limit
};

enum LmStatus : int {
    kLmBadInput = 0,
    kLmConvergedFtol = 1,        // sum of squares no longer falls by ftol
    kLmConvergedXtol = 2,        // parameters no longer move by xtol
    kLmConvergedBoth = 3,
    kLmConvergedGtol = 4,        // residuals orthogonal to the Jacobian within gtol
    kLmIterationLimit = 5,       // iteration or evaluation limit
    kLmFtolTooSmall = 6,
    kLmXtolTooSmall = 7,
    kLmGtolTooSmall = 8,
    kLmNonFiniteResidual = -16,
    kLmNoFunction = -17,
    kLmNoPoints = -18,
    kLmNoFreeParameters = -19,
    kLmStartOutsideLimits = -21,
    kLmInconsistentLimits = -22, // a lower limit above its upper limit
    kLmTooFewPoints = -24,       // fewer points than free parameters
};

struct LmResult {
    int iterations = 0;
    int evaluations = 0;
    double initialSumOfSquares = 0.0;
    double finalSumOfSquares = 0.0;
};

// Minimises the sum of squared residuals over the free parameters of p (start values in,
// results out). Fixed parameters are left out of the fit and keep their exact values.
// A parameter on a limit that its step would cross is held there; a step that would leave
// the limits is shortened to end on the nearest one; the Jacobian is differenced inward at
// an upper limit. Returns an LmStatus value (or the residual function's negative return).
int LevenbergMarquardtFit(LmResidualFunction residualFunction, int pointCount, int parameterCount, double* p,
                          const LmParameterLimits* limits, const LmConfiguration* configuration,
                          void* privateData, LmResult* result = nullptr);
