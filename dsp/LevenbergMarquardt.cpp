// dsp/LevenbergMarquardt.cpp — bounded Levenberg-Marquardt after MINPACK's lmdif, lmpar,
// qrfac and qrsolv. Matrices are column-major with leading dimension m (the Jacobian) or n.
#include "dsp/LevenbergMarquardt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The machine constants as MINPACK tabulates them (a hair above DBL_EPSILON and DBL_MIN):
// the difference step is their root, so these exact values keep the fits step for step
// with the reference implementation.
constexpr double kMachineEpsilon = 2.22044604926e-16;
constexpr double kDwarf = 2.22507385852e-308;

// Euclidean norm that neither overflows nor underflows: sums small, medium and large
// components separately, as MINPACK's enorm does.
double Enorm(int n, const double* x) {
    constexpr double rdwarf = 3.834e-20;
    constexpr double rgiant = 1.304e19;
    double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    // Dividing by n bounds the plain sum: n squares, each below (rgiant / n)^2, add up to less
    // than rgiant^2 / n.
    const double agiant = rgiant / n;
    for (int i = 0; i < n; ++i) {
        const double xabs = std::fabs(x[i]);
        if (xabs > rdwarf && xabs < agiant) {
            s2 += xabs * xabs;
        } else if (xabs > rdwarf) {
            if (xabs > x1max) {
                // s1 holds the sum of squares relative to the largest value so far, so a new
                // maximum rescales it. For n = 2 with 2e19 then 4e19, s1 goes from 1 to 1 + 1 *
                // 0.25 = 1.25, and the result is 4e19 * sqrt(1.25), about 4.47e19.
                s1 = 1.0 + s1 * (x1max / xabs) * (x1max / xabs);
                x1max = xabs;
            } else {
                s1 += (xabs / x1max) * (xabs / x1max);
            }
        } else if (xabs > x3max) {
            s3 = 1.0 + s3 * (x3max / xabs) * (x3max / xabs);
            x3max = xabs;
        } else if (xabs != 0) {
            s3 += (xabs / x3max) * (xabs / x3max);
        }
    }
    // Once a large component exists the small ones are dropped, as they lie far below the rounding
    // of the result. s2 is divided by x1max twice rather than by its square, which could overflow.
    if (s1 != 0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0) {
        if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    // A zero vector, or n = 0, ends here with x3max and s3 both 0 and returns 0.
    return x3max * std::sqrt(s3);
}

// Householder QR of the m x n matrix a with column pivoting. On return the upper triangle
// of a holds R except its diagonal (rdiag), the lower part the Householder vectors, and
// column j of R belongs to parameter ipvt[j]. acnorm: the norms of a's original columns.
void QrFactor(int m, int n, double* a, int* ipvt, double* rdiag, double* acnorm, double* wa) {
    for (int j = 0; j < n; ++j) {
        acnorm[j] = Enorm(m, a + j * m);
        rdiag[j] = acnorm[j];
        // rdiag is the running norm of what is left of a column, while wa keeps the norm when it
        // was last computed in full. Their ratio later shows how much precision the running value
        // has lost.
        wa[j] = rdiag[j];
        ipvt[j] = j;
    }
    const int minmn = std::min(m, n);
    for (int j = 0; j < minmn; ++j) {
        int kmax = j;
        // The strict comparison keeps the lowest index on a tie, so equal columns are not swapped.
        for (int k = j; k < n; ++k)
            if (rdiag[k] > rdiag[kmax]) kmax = k;
        if (kmax != j) {
            for (int i = 0; i < m; ++i) std::swap(a[i + j * m], a[i + kmax * m]);
            // A one-way copy is enough: column j's own norm is recomputed as ajnorm just below,
            // and rdiag[j] is overwritten at the end of the step.
            rdiag[kmax] = rdiag[j];
            wa[kmax] = wa[j];
            std::swap(ipvt[j], ipvt[kmax]);
        }
        double ajnorm = Enorm(m - j, a + j + j * m);
        if (ajnorm != 0) {
            // Giving the norm the sign of the pivot element makes the scaled element non-negative,
            // so adding 1 cannot cancel. For the column (3, 4), ajnorm is 5, the stored vector is
            // (1.6, 0.8) and the diagonal of R becomes -5.
            if (a[j + j * m] < 0) ajnorm = -ajnorm;
            for (int i = j; i < m; ++i) a[i + j * m] /= ajnorm;
            a[j + j * m] += 1.0;
            for (int k = j + 1; k < n; ++k) {
                double sum = 0;
                for (int i = j; i < m; ++i) sum += a[i + j * m] * a[i + k * m];
                // The stored vector v satisfies |v|^2 = 2 v[j], so the reflection reduces to I - v
                // v^T / v[j] and needs no separate scale factor. With v = (1.6, 0.8), applying it
                // to (3, 4) gives temp = 8 / 1.6 = 5 and the result (-5, 0).
                const double temp = sum / a[j + j * m];
                for (int i = j; i < m; ++i) a[i + k * m] -= temp * a[i + j * m];
                if (rdiag[k] != 0) {
                    const double ratio = a[j + k * m] / rdiag[k];
                    // Removes row j's share from the column norm without a new pass over the
                    // column: a norm of 5 with an entry of 3 leaves 5 * sqrt(1 - 0.36) = 4. The
                    // max keeps rounding from putting a negative value under the root.
                    rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
                    const double shrink = rdiag[k] / wa[k];
                    // Repeated updates lose digits by cancellation. When the norm has fallen to
                    // about 6.7e-8 of its last full value, it is computed afresh from the rows
                    // below j, since pivoting relies on it.
                    if (0.05 * shrink * shrink <= kMachineEpsilon) {
                        rdiag[k] = Enorm(m - j - 1, a + j + 1 + k * m);
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        // A zero column skips the reflection and stores a zero diagonal here. Its a[j + j * m]
        // stays 0 as well, which LevenbergMarquardtFit tests before applying the reflection to the
        // residuals.
        rdiag[j] = -ajnorm;
    }
}

// Solves min |A x - b|^2 + |D x|^2 given the pivoted QR of A (r, ldr, ipvt) and qtb = Q^T b
// by Givens rotations that eliminate D. sdiag returns the diagonal of the new triangle S;
// the strict lower triangle of r receives S's off-diagonal part.
void QrSolve(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb, double* x,
             double* sdiag, double* wa) {
    for (int j = 0; j < n; ++j) {
        // Works on a transposed copy of R in the lower triangle and leaves the strict upper
        // triangle alone. With the diagonal parked in x and put back below, LmParameter can call
        // this again on the same R with another par.
        for (int i = j; i < n; ++i) r[i + j * ldr] = r[j + i * ldr];
        x[j] = r[j + j * ldr];
        wa[j] = qtb[j];
    }
    for (int j = 0; j < n; ++j) {
        // Row j of the permuted D belongs to parameter ipvt[j]. A zero entry adds no equation, so
        // there is nothing to rotate away.
        const int l = ipvt[j];
        if (diag[l] != 0) {
            for (int k = j; k < n; ++k) sdiag[k] = 0;
            sdiag[j] = diag[l];
            // The right-hand side belonging to the D rows is zero; qtbpj carries what the
            // rotations mix into it.
            double qtbpj = 0;
            for (int k = j; k < n; ++k) {
                if (sdiag[k] == 0) continue;
                double sine, cosine;
                const double rkk = r[k + k * ldr];
                // Divides by the larger of the two values so that the quotient stays at or below 1
                // in size. For rkk = 3 and sdiag[k] = 4, cotan is 0.75, sine 0.8 and cosine 0.6,
                // and the new diagonal is 0.6 * 3 + 0.8 * 4 = 5.
                if (std::fabs(rkk) < std::fabs(sdiag[k])) {
                    const double cotan = rkk / sdiag[k];
                    sine = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                    cosine = sine * cotan;
                } else {
                    const double tangent = sdiag[k] / rkk;
                    cosine = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
                    sine = cosine * tangent;
                }
                r[k + k * ldr] = cosine * rkk + sine * sdiag[k];
                const double temp = cosine * wa[k] + sine * qtbpj;
                qtbpj = -sine * wa[k] + cosine * qtbpj;
                wa[k] = temp;
                // Rotating out column k fills later columns of the D row with nonzero values,
                // which is why the k loop must run on to the last column.
                for (int i = k + 1; i < n; ++i) {
                    const double t = cosine * r[i + k * ldr] + sine * sdiag[i];
                    sdiag[i] = -sine * r[i + k * ldr] + cosine * sdiag[i];
                    r[i + k * ldr] = t;
                }
            }
        }
        sdiag[j] = r[j + j * ldr];
        r[j + j * ldr] = x[j];
    }
    // From the first zero diagonal on, the solution components are set to 0, so a rank-deficient
    // system still yields a finite least-squares step instead of a division by zero.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        if (sdiag[j] == 0 && nsing == n) nsing = j;
        if (nsing < n) wa[j] = 0;
    }
    // Back substitution with the transpose of the lower triangle, from the last nonsingular row
    // upwards.
    for (int k = 0; k < nsing; ++k) {
        const int j = nsing - 1 - k;
        double sum = 0;
        for (int i = j + 1; i < nsing; ++i) sum += r[i + j * ldr] * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// Finds the Levenberg-Marquardt parameter par for which the step x of the damped problem
// has a scaled length |D x| within 10 % of delta (or par = 0 when the Gauss-Newton step
// already fits inside).
void LmParameter(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb, double delta,
                 double& par, double* x, double* sdiag, double* wa1, double* wa2) {
    // First tries the Gauss-Newton step, par = 0. It treats a zero diagonal of R as QrSolve does,
    // by zeroing the components from there on.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (r[j + j * ldr] == 0 && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = 0;
    }
    for (int k = 0; k < nsing; ++k) {
        const int j = nsing - 1 - k;
        wa1[j] /= r[j + j * ldr];
        const double temp = wa1[j];
        for (int i = 0; i < j; ++i) wa1[i] -= r[i + j * ldr] * temp;
    }
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    int iter = 0;
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    double dxnorm = Enorm(n, wa2);
    double fp = dxnorm - delta;
    // The 10 % margin applies here too: a Gauss-Newton step slightly longer than delta is taken
    // undamped, and x already holds it on return.
    if (fp <= 0.1 * delta) {
        par = 0;
        return;
    }
    // The lower bound is the Newton step for |D x| - delta taken from par = 0. It divides by the
    // diagonal of R, so with a rank-deficient Jacobian the bound stays 0.
    double parl = 0;
    if (nsing >= n) {
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int i = 0; i < j; ++i) sum += r[i + j * ldr] * wa1[i];
            wa1[j] = (wa1[j] - sum) / r[j + j * ldr];
        }
        const double temp = Enorm(n, wa1);
        parl = ((fp / delta) / temp) / temp;
    }
    // The upper bound is the length of the scaled gradient D^-1 P^T-ordered R^T qtb divided by
    // delta. This divides by diag, so no scale may be 0; the caller substitutes 1 for the norm of
    // a zero column.
    for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int i = 0; i <= j; ++i) sum += r[i + j * ldr] * qtb[i];
        wa1[j] = sum / diag[ipvt[j]];
    }
    const double gnorm = Enorm(n, wa1);
    double paru = gnorm / delta;
    if (paru == 0) paru = kDwarf / std::min(delta, 0.1);
    // par arrives with the value from the previous call and is clamped into [parl, paru], so
    // successive steps start close to their solution.
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0) par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        if (par == 0) par = std::max(kDwarf, 0.001 * paru);
        const double sqrtPar = std::sqrt(par);
        // Scaling D by sqrt(par) turns the damping term par |D x|^2 into the |D x|^2 form that
        // QrSolve minimises.
        for (int j = 0; j < n; ++j) wa1[j] = sqrtPar * diag[j];
        QrSolve(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
        for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = Enorm(n, wa2);
        const double previousFp = fp;
        fp = dxnorm - delta;
        // Besides the 10 % match, the search ends when the lower bound is 0 and the step is
        // already too short without getting longer, or after ten rounds. In each case x holds the
        // latest step.
        if (std::fabs(fp) <= 0.1 * delta || (parl == 0 && fp <= previousFp && previousFp < 0) || iter == 10) break;
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        // Forward substitution with the triangle S that QrSolve has just left in sdiag and the
        // lower part of r. The length of the result gives the slope for the Newton correction
        // parc.
        for (int j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const double temp = wa1[j];
            for (int i = j + 1; i < n; ++i) wa1[i] -= r[i + j * ldr] * temp;
        }
        const double temp = Enorm(n, wa1);
        const double parc = ((fp / delta) / temp) / temp;
        // More damping shortens the step, so a step that is too long makes par a lower bound and
        // one that is too short makes it an upper bound.
        if (fp > 0) parl = std::max(parl, par);
        if (fp < 0) paru = std::min(paru, par);
        par = std::max(parl, par + parc);
    }
}

bool AllFinite(int n, const double* v) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The residual function over the free parameters, with the fixed ones filled in.
struct FreeProblem {
    LmResidualFunction function;
    void* privateData;
    int m, nAll;
    // Full parameter vector as the residual function sees it. The fixed entries keep their start
    // values, while the free ones hold the point last evaluated, which may be a probe or a
    // rejected step.
    std::vector<double> all;
    std::vector<int> freeIndex;
    int evaluations = 0;

    // Scatters x into the full vector and calls the residual function. A negative status from it
    // is passed on as it is; other values count as success, and the result is then 0 if the
    // residuals are finite.
    int Evaluate(const double* x, double* fvec) {
        for (size_t j = 0; j < freeIndex.size(); ++j) all[freeIndex[j]] = x[j];
        ++evaluations;
        const int status = function(m, nAll, all.data(), fvec, privateData);
        if (status < 0) return status;
        return AllFinite(m, fvec) ? 0 : kLmNonFiniteResidual;
    }
};

}  // namespace

// The outer loop builds a Jacobian and factors it; the inner loop tries damped steps on that
// factorisation until one reduces the residuals enough. Input errors return before the residual
// function is called and leave p and result untouched. Otherwise p receives the last accepted
// point, and the return value is the evaluation failure if there was one, else the reason for
// stopping.
int LevenbergMarquardtFit(LmResidualFunction residualFunction, int pointCount, int parameterCount, double* p,
                          const LmParameterLimits* limits, const LmConfiguration* configuration,
                          void* privateData, LmResult* result) {
    if (!residualFunction) return kLmNoFunction;
    if (pointCount <= 0) return kLmNoPoints;
    if (parameterCount <= 0 || !p) return kLmBadInput;
    const LmConfiguration config = configuration ? *configuration : LmConfiguration{};
    // The test on epsfcn is written as a negation so that NaN is rejected too.
    if (config.ftol < 0 || config.xtol < 0 || config.gtol < 0 || config.stepFactor <= 0 ||
        config.maxIterations < 0 || config.maxEvaluations < 0 || !(config.epsfcn >= 0))
        return kLmBadInput;
    for (int j = 0; j < parameterCount; ++j)
        if (!std::isfinite(p[j])) return kLmBadInput;

    FreeProblem problem{residualFunction, privateData, pointCount, parameterCount,
                        std::vector<double>(p, p + parameterCount), {}};
    std::vector<double> lower, upper;
    std::vector<char> hasLower, hasUpper;
    for (int j = 0; j < parameterCount; ++j) {
        const LmParameterLimits limit = limits ? limits[j] : LmParameterLimits{};
        if (limit.hasLower && limit.hasUpper && limit.lower > limit.upper) return kLmInconsistentLimits;
        // Runs before the fixed test, so the start value of a fixed parameter must also lie inside
        // its limits.
        if ((limit.hasLower && p[j] < limit.lower) || (limit.hasUpper && p[j] > limit.upper))
            return kLmStartOutsideLimits;
        if (limit.fixed) continue;
        problem.freeIndex.push_back(j);
        hasLower.push_back(limit.hasLower);
        hasUpper.push_back(limit.hasUpper);
        lower.push_back(limit.lower);
        upper.push_back(limit.upper);
    }
    const int n = int(problem.freeIndex.size());
    const int m = pointCount;
    if (n == 0) return kLmNoFreeParameters;
    if (m < n) return kLmTooFewPoints;
    bool anyLimit = false;
    for (int j = 0; j < n; ++j) anyLimit = anyLimit || hasLower[j] || hasUpper[j];

    std::vector<double> x(n), fvec(m), fjac(size_t(m) * n), diag(n), qtf(n);
    // wa4 has m entries because it holds residual vectors. It also serves LmParameter as scratch
    // of length n, which m >= n covers.
    std::vector<double> wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (int j = 0; j < n; ++j) x[j] = p[problem.freeIndex[j]];

    int info = 0;
    int iter = 1;
    double par = 0, delta = 0, xnorm = 0;
    int status = problem.Evaluate(x.data(), fvec.data());
    double fnorm = status == 0 ? Enorm(m, fvec.data()) : 0.0;
    if (result) result->initialSumOfSquares = fnorm * fnorm;
    const double differenceStep = std::sqrt(std::max(config.epsfcn, kMachineEpsilon));

    // With no iterations allowed, the start point is evaluated once and returned unchanged.
    if (status == 0 && config.maxIterations == 0) info = kLmIterationLimit;
    while (status == 0 && info == 0) {
        // Forward-difference Jacobian; stepping down at an upper limit keeps the probe inside.
        for (int j = 0; j < n; ++j) {
            const double saved = x[j];
            // The step is relative to the parameter, about 1.5e-8 of its size when epsfcn is 0,
            // and absolute for a parameter at 0. A negative h needs no special case, because the
            // difference is divided by the signed h.
            double h = differenceStep * std::fabs(saved);
            if (h == 0) h = differenceStep;
            if (hasUpper[j] && saved + h > upper[j]) h = -h;
            x[j] = saved + h;
            status = problem.Evaluate(x.data(), wa4.data());
            x[j] = saved;
            if (status != 0) break;
            for (int i = 0; i < m; ++i) fjac[i + size_t(j) * m] = (wa4[i] - fvec[i]) / h;
        }
        if (status != 0) break;

        // A parameter sitting on a limit whose gradient points out of the box takes no part
        // in this step: its column is cleared, so the step leaves it where it is.
        std::vector<char> atLower(n, 0), atUpper(n, 0);
        if (anyLimit) {
            for (int j = 0; j < n; ++j) {
                atLower[j] = hasLower[j] && x[j] <= lower[j];
                atUpper[j] = hasUpper[j] && x[j] >= upper[j];
                if (!atLower[j] && !atUpper[j]) continue;
                // slope is the derivative of half the sum of squares. Descent moves against it, so
                // a positive slope at a lower limit, or a negative one at an upper limit, pushes
                // out of the box.
                double slope = 0;
                for (int i = 0; i < m; ++i) slope += fvec[i] * fjac[i + size_t(j) * m];
                if ((atLower[j] && slope > 0) || (atUpper[j] && slope < 0))
                    for (int i = 0; i < m; ++i) fjac[i + size_t(j) * m] = 0;
            }
        }

        // Leaves the diagonal of R in wa1 and the column norms, in original parameter order, in
        // wa2; both are read further down.
        QrFactor(m, n, fjac.data(), ipvt.data(), wa1.data(), wa2.data(), wa3.data());
        if (iter == 1) {
            // The first column norms set the scale of the parameters, and the first trust radius
            // is stepFactor times the scaled length of x. A start at the origin would make that
            // radius 0, so stepFactor itself is used.
            for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0 ? 1.0 : wa2[j];
            for (int j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
            xnorm = Enorm(n, wa3.data());
            delta = config.stepFactor * xnorm;
            if (delta == 0) delta = config.stepFactor;
        }
        // qtf = Q^T fvec, and the diagonal of R back in place.
        for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
        for (int j = 0; j < n; ++j) {
            // ajj is the leading element of the Householder vector, not of R. The reflection must
            // therefore be applied before the diagonal from wa1 overwrites it.
            const double ajj = fjac[j + size_t(j) * m];
            if (ajj != 0) {
                double sum = 0;
                for (int i = j; i < m; ++i) sum += fjac[i + size_t(j) * m] * wa4[i];
                const double temp = -sum / ajj;
                for (int i = j; i < m; ++i) wa4[i] += fjac[i + size_t(j) * m] * temp;
            }
            fjac[j + size_t(j) * m] = wa1[j];
            qtf[j] = wa4[j];
        }
        // gnorm is the largest cosine of the angle between the residuals and a Jacobian column, so
        // it does not depend on units. Zero residuals leave it at 0, which meets a gtol of 0 or
        // more before the divisions by fnorm below.
        double gnorm = 0;
        if (fnorm != 0) {
            for (int j = 0; j < n; ++j) {
                const int l = ipvt[j];
                if (wa2[l] == 0) continue;
                double sum = 0;
                for (int i = 0; i <= j; ++i) sum += fjac[i + size_t(j) * m] * (qtf[i] / fnorm);
                gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
            }
        }
        if (gnorm <= config.gtol) {
            info = kLmConvergedGtol;
            break;
        }
        // The scales can grow but not shrink, so a column that becomes small for a while does not
        // loosen the trust region for its parameter.
        for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

        double ratio = 0;
        // A rejected step repeats this loop with a smaller delta and a larger par. The Jacobian is
        // not evaluated again, since x has not moved and LmParameter keeps the upper triangle of R
        // intact.
        do {
            LmParameter(n, fjac.data(), m, ipvt.data(), diag.data(), qtf.data(), delta, par, wa1.data(),
                        wa2.data(), wa3.data(), wa4.data());
            // LmParameter solves for +fvec on the right-hand side, so the step that reduces the
            // residuals is the negative of its result.
            for (int j = 0; j < n; ++j) wa1[j] = -wa1[j];

            // Keep the step inside the limits: hold what pushes against its limit and
            // shorten the rest to end on the first limit it would cross.
            double alpha = 1.0;
            int limiting = -1;
            double limitingValue = 0;
            bool modified = false;
            if (anyLimit) {
                for (int j = 0; j < n; ++j) {
                    if ((atLower[j] && wa1[j] < 0) || (atUpper[j] && wa1[j] > 0)) {
                        wa1[j] = 0;
                        modified = true;
                    }
                    if (std::fabs(wa1[j]) <= kMachineEpsilon) continue;
                    // alpha is the fraction of the step that reaches the nearest limit. From x = 3
                    // with step -4 and lower limit 1 it is (1 - 3) / -4 = 0.5. The whole vector is
                    // scaled by it, which keeps the direction of the step.
                    if (hasLower[j] && x[j] + wa1[j] < lower[j] && (lower[j] - x[j]) / wa1[j] < alpha) {
                        alpha = (lower[j] - x[j]) / wa1[j];
                        limiting = j;
                        limitingValue = lower[j];
                    }
                    if (hasUpper[j] && x[j] + wa1[j] > upper[j] && (upper[j] - x[j]) / wa1[j] < alpha) {
                        alpha = (upper[j] - x[j]) / wa1[j];
                        limiting = j;
                        limitingValue = upper[j];
                    }
                }
                if (alpha < 1.0) modified = true;
            }
            for (int j = 0; j < n; ++j) {
                wa1[j] *= alpha;
                wa2[j] = x[j] + wa1[j];
                // Rounding must never carry a parameter past a limit.
                if (hasUpper[j] && wa2[j] > upper[j]) wa2[j] = upper[j];
                if (hasLower[j] && wa2[j] < lower[j]) wa2[j] = lower[j];
            }
            // The step was cut to end on that limit: it ends exactly there.
            if (limiting >= 0) wa2[limiting] = limitingValue;
            for (int j = 0; j < n; ++j) wa3[j] = diag[j] * wa1[j];
            const double pnorm = Enorm(n, wa3.data());
            // On the first iteration the radius was a guess from the start point, so it is cut to
            // the length of the step actually taken.
            if (iter == 1) delta = std::min(delta, pnorm);

            status = problem.Evaluate(wa2.data(), wa4.data());
            // Leaves both loops, as the outer one also tests status; x and fnorm still describe
            // the last accepted point.
            if (status != 0) break;
            const double fnorm1 = Enorm(m, wa4.data());
            // The relative drop in the sum of squares: going from a norm of 10 to 8 gives 1 - 0.64
            // = 0.36. A norm at least ten times larger is recorded as -1 without squaring the
            // quotient.
            double actred = -1.0;
            if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);

            // J p in the rotated frame: R P^T p.
            for (int j = 0; j < n; ++j) {
                wa3[j] = 0;
                const double temp = wa1[ipvt[j]];
                for (int i = 0; i <= j; ++i) wa3[i] += fjac[i + size_t(j) * m] * temp;
            }
            double prered, dirder;
            if (!modified) {
                const double temp1 = Enorm(n, wa3.data()) / fnorm;
                const double temp2 = std::sqrt(par) * pnorm / fnorm;
                // For the exact damped solution the model predicts a drop of |J p|^2 + 2 par |D
                // p|^2, relative to fnorm^2; dividing by 0.5 supplies the factor 2.
                prered = temp1 * temp1 + temp2 * temp2 / 0.5;
                dirder = -(temp1 * temp1 + temp2 * temp2);
            } else {
                // A held or shortened step is no longer the damped solution, so its predicted
                // reduction is taken from the linear model itself.
                double cross = 0, square = 0;
                for (int j = 0; j < n; ++j) {
                    cross += wa3[j] * qtf[j];
                    square += wa3[j] * wa3[j];
                }
                // Follows from |f + J p|^2 = |f|^2 + 2 f.Jp + |J p|^2, with both products taken in
                // the rotated frame, where lengths and dot products are unchanged.
                prered = -(2 * cross + square) / (fnorm * fnorm);
                dirder = cross / (fnorm * fnorm);
            }
            ratio = prered != 0 ? actred / prered : 0.0;

            if (ratio <= 0.25) {
                // After an increase the shrink factor comes from a parabola through the old and
                // new values. With actred = -0.5 and dirder = -0.5 it is -0.25 / -0.75, about
                // 0.33, so par roughly triples. The factor is never below 0.1.
                double temp = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
                if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
                delta = temp * std::min(delta, pnorm / 0.1);
                par /= temp;
            } else if (par == 0 || ratio >= 0.75) {
                // A good prediction, or an undamped step, sets the radius to twice the step
                // length. Ratios between 0.25 and 0.75 with damping leave delta and par as they
                // are.
                delta = pnorm / 0.5;
                par *= 0.5;
            }
            // A step that gains too little is discarded: x, fvec and fnorm stay, and iter, which
            // starts at 1, does not advance.
            if (ratio >= 1e-4) {
                for (int j = 0; j < n; ++j) {
                    x[j] = wa2[j];
                    wa2[j] = diag[j] * x[j];
                }
                for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
                xnorm = Enorm(n, wa2.data());
                fnorm = fnorm1;
                ++iter;
            }
            const bool ftolMet = std::fabs(actred) <= config.ftol && prered <= config.ftol && 0.5 * ratio <= 1;
            const bool xtolMet = delta <= config.xtol * xnorm;
            if (ftolMet) info = kLmConvergedFtol;
            if (xtolMet) info = kLmConvergedXtol;
            if (ftolMet && xtolMet) info = kLmConvergedBoth;
            // Convergence takes precedence over the limits and stall codes below, where a later
            // match overrides an earlier one.
            if (info != 0) break;
            // Checked after a trial step, not during the Jacobian, so the count can end above
            // maxEvaluations. Zero means no limit.
            if (config.maxEvaluations > 0 && problem.evaluations >= config.maxEvaluations) info = kLmIterationLimit;
            if (iter >= config.maxIterations) info = kLmIterationLimit;
            // These tests replace the tolerances by machine precision and stop a fit whose
            // tolerances are too tight to be met.
            if (std::fabs(actred) <= kMachineEpsilon && prered <= kMachineEpsilon && 0.5 * ratio <= 1)
                info = kLmFtolTooSmall;
            if (delta <= kMachineEpsilon * xnorm) info = kLmXtolTooSmall;
            if (gnorm <= kMachineEpsilon) info = kLmGtolTooSmall;
            if (info != 0) break;
        } while (ratio < 1e-4);
    }

    // Written back from x and not from problem.all, which may hold a probe or a rejected step.
    // Fixed entries of p are not touched.
    for (int j = 0; j < n; ++j) p[problem.freeIndex[j]] = x[j];
    if (result) {
        result->iterations = iter;
        result->evaluations = problem.evaluations;
        result->finalSumOfSquares = fnorm * fnorm;
    }
    return status != 0 ? status : info;
}
