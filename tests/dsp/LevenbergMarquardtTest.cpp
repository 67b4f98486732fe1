// The bounded Levenberg-Marquardt fit: unbounded classic problems against MINPACK's lmdif
// (status, evaluation count and solution), bounded problems against scipy's least_squares
// and analytic optima on a limit, fixed parameters, the limits and every failure code.
#include "dsp/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sample i belongs to time 10 * i, as Osborne1 computes it, so the table covers 0 to 320. Osborne1
// reads one entry per point, so a problem using it may have at most 33 points.
const double kOsborne1Y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751,
                               0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490,
                               0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
const double kKowalikY[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
// Paired by index with kKowalikY: residual i uses entry i of both tables, so they must keep the
// same length and order.
const double kKowalikU[11] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};

// Fills the residuals, not their sum of squares; both are 0 at (1, 1). At the usual start (-1.2,
// 1) they are 10 * (1 - 1.44) = -4.4 and 2.2, a sum of squares of 24.2. The point count is
// ignored, so f must hold two values.
int Rosenbrock(int, int, const double* x, double* f, void*) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
    return 0;
}

// The last two residuals are squares, so their derivatives vanish at the origin. The Jacobian then
// has rank 2 for four parameters, which is why the solution test treats this problem apart.
int PowellSingular(int, int, const double* x, double* f, void*) {
    f[0] = x[0] + 10.0 * x[1];
    f[1] = std::sqrt(5.0) * (x[2] - x[3]);
    f[2] = std::pow(x[1] - 2.0 * x[2], 2);
    f[3] = std::sqrt(10.0) * std::pow(x[0] - x[3], 2);
    return 0;
}

int Osborne1(int m, int, const double* x, double* f, void*) {
    for (int i = 0; i < m; ++i)
        f[i] = kOsborne1Y[i] - (x[0] + x[1] * std::exp(-10.0 * i * x[3]) + x[2] * std::exp(-10.0 * i * x[4]));
    return 0;
}

int KowalikOsborne(int m, int, const double* x, double* f, void*) {
    for (int i = 0; i < m; ++i) {
        const double u = kKowalikU[i];
        f[i] = kKowalikY[i] - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]);
    }
    return 0;
}

// 2 exp(-0.3 t) - 0.2 + 0.05 sin(3 t) fitted by a exp(-b t) + c: the free optimum has c < 0.
int DecayWithOffset(int m, int, const double* x, double* f, void*) {
    for (int i = 0; i < m; ++i) {
        const double t = 0.5 * i;
        // The sine is a disturbance the three-parameter model cannot follow, so the residuals stay
        // non-zero even at the optimum.
        const double y = 2.0 * std::exp(-0.3 * t) - 0.2 + 0.05 * std::sin(3.0 * t);
        f[i] = y - (x[0] * std::exp(-x[1] * t) + x[2]);
    }
    return 0;
}

// The size of start is also the parameter count passed to the fit; points is the residual count
// and must suit the function's tables.
struct Problem {
    LmResidualFunction function;
    int points;
    std::vector<double> start;
};

// Built once, on the first call. The keys must match the names in the fixture, because the tests
// look rows up with at(), which throws for an unknown name. rosenbrock_upper is the same function
// and start as rosenbrock; its limit is added by the bounded test.
const std::map<std::string, Problem>& Problems() {
    static const std::map<std::string, Problem> problems = {
        {"rosenbrock", {Rosenbrock, 2, {-1.2, 1.0}}},
        {"powell_singular", {PowellSingular, 4, {3.0, -1.0, 0.0, 1.0}}},
        {"osborne1", {Osborne1, 33, {0.5, 1.5, -1.0, 0.01, 0.02}}},
        {"kowalik_osborne", {KowalikOsborne, 11, {0.25, 0.39, 0.415, 0.39}}},
        {"decay_with_offset", {DecayWithOffset, 20, {1.0, 0.1, 0.5}}},
        {"rosenbrock_upper", {Rosenbrock, 2, {-1.2, 1.0}}},
    };
    return problems;
}

// For kinds other than "unbounded", tolerance, status and evaluations keep their zeros and carry
// no reference.
struct ReferenceRow {
    std::string kind, name;
    double tolerance = 0;
    int status = 0, evaluations = 0;
    std::vector<double> solution;
};

// An unreadable fixture gives an empty list rather than an error. The tests therefore count the
// rows they compare, so that a loop over nothing cannot pass.
std::vector<ReferenceRow> ReadReference() {
    std::ifstream in(KELVO_FIXTURE_DIR "/least_squares_reference.txt");
    std::vector<ReferenceRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ReferenceRow row;
        fields >> row.kind >> row.name;
        // Only unbounded rows have these three columns. Reading them for another kind would
        // swallow the first solution values.
        if (row.kind == "unbounded") fields >> row.tolerance >> row.status >> row.evaluations;
        // Takes numbers until the line ends, so the solution may have any length; the unbounded
        // test checks it against the parameter count.
        for (double v; fields >> v;) row.solution.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// Gives all three convergence tests the same tolerance and sets the iteration limit so high that
// it should not end a run before they do.
LmConfiguration Tolerances(double tolerance) {
    LmConfiguration config;
    config.ftol = config.xtol = config.gtol = tolerance;
    config.maxIterations = 1000000;
    return config;
}

// Shared by all calls of CountingRosenbrock, so a test must set it to 0 before its fit.
int SumOfSquaresCalls = 0;
int CountingRosenbrock(int m, int n, const double* x, double* f, void* data) {
    ++SumOfSquaresCalls;
    return Rosenbrock(m, n, x, f, data);
}

}  // namespace

TEST(LevenbergMarquardt, UnboundedProblemsMatchLmdifStatusEvaluationsAndSolution) {
    int compared = 0;
    for (const ReferenceRow& row : ReadReference()) {
        if (row.kind != "unbounded") continue;
        const Problem& problem = Problems().at(row.name);
        // The fit works in place on its parameters, so it gets a copy; the shared table is const
        // and its start values serve later tests too.
        std::vector<double> p = problem.start;
        const LmConfiguration config = Tolerances(row.tolerance);
        LmResult result;
        const int status = LevenbergMarquardtFit(problem.function, problem.points, int(p.size()), p.data(), nullptr,
                                                 &config, nullptr, &result);
        const std::string label = row.name + (row.tolerance == 0 ? " tolerances 0" : " tolerances 1e-10");
        EXPECT_EQ(status, row.status) << label;
        ASSERT_EQ(p.size(), row.solution.size()) << label;
        if (row.name == "powell_singular") {
            // Singular at its solution (0, 0, 0, 0): the approach is linear and the path
            // turns on the last bit of every difference quotient, so only the end is compared.
            for (size_t j = 0; j < p.size(); ++j) EXPECT_NEAR(p[j], 0.0, 1e-10) << label << " p" << j;
            ++compared;
            continue;
        }
        // The exact count is compared, so a change in the order of steps or in how derivatives are
        // formed shows up even when the solution stays right.
        EXPECT_EQ(result.evaluations, row.evaluations) << label;
        for (size_t j = 0; j < p.size(); ++j)
            EXPECT_NEAR(p[j], row.solution[j], 1e-10 * std::fabs(row.solution[j])) << label << " p" << j;
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}

TEST(LevenbergMarquardt, BoundedOptimaBeyondALimitStopOnItAndMatchScipy) {
    // decay_with_offset: c >= 0 with a free optimum below 0; rosenbrock_upper: x0 <= 0.5
    // with the free optimum at 1, where the constrained one is (0.5, 0.25) exactly.
    std::map<std::string, std::vector<LmParameterLimits>> limits;
    // The fields are, in order: fixed, has a lower limit, has an upper limit, lower, upper. All
    // three parameters are kept at or above 0 here, though only the offset ends on its limit.
    limits["decay_with_offset"] = std::vector<LmParameterLimits>(3, LmParameterLimits{false, true, false, 0.0, 0.0});
    limits["rosenbrock_upper"] = {LmParameterLimits{false, false, true, 0.0, 0.5}, LmParameterLimits{}};
    // The index of the parameter expected to end on its limit: the offset c, and x0.
    std::map<std::string, int> heldIndex = {{"decay_with_offset", 2}, {"rosenbrock_upper", 0}};
    int compared = 0;
    for (const ReferenceRow& row : ReadReference()) {
        if (row.kind != "bounded") continue;
        const Problem& problem = Problems().at(row.name);
        std::vector<double> p = problem.start;
        const int status = LevenbergMarquardtFit(problem.function, problem.points, int(p.size()), p.data(),
                                                 limits.at(row.name).data(), nullptr, nullptr);
        EXPECT_GE(status, 1) << row.name;
        EXPECT_LE(status, 4) << row.name;
        const int held = heldIndex.at(row.name);
        const LmParameterLimits& limit = limits.at(row.name)[held];
        // Exact equality on purpose: a parameter stopped by a limit must hold the limit's own
        // value, not one a rounding error away.
        EXPECT_EQ(p[held], limit.hasUpper ? limit.upper : limit.lower) << row.name;
        for (size_t j = 0; j < p.size(); ++j)
            EXPECT_NEAR(p[j], row.solution[j], 1e-6 * std::max(1.0, std::fabs(row.solution[j]))) << row.name << " p" << j;
        ++compared;
    }
    EXPECT_EQ(compared, 2);
}

TEST(LevenbergMarquardt, ParametersNeverLeaveTheirLimitsOnTheWay) {
    // Every evaluation, the Jacobian's differences included, stays inside [0, 0.5] for x0:
    // at the upper limit the difference is taken inward.
    struct Probe {
        // Receives the fit's user pointer as data and records the smallest and largest x0 it is
        // ever asked to evaluate.
        static int Function(int m, int n, const double* x, double* f, void* data) {
            auto* worst = static_cast<double*>(data);
            worst[0] = std::min(worst[0], x[0]);
            worst[1] = std::max(worst[1], x[0]);
            return Rosenbrock(m, n, x, f, nullptr);
        }
    };
    const LmParameterLimits limits[2] = {{false, true, true, 0.0, 0.5}, {}};
    // Starts on the lower limit, between the limits and on the upper limit.
    for (double start : {0.0, 0.25, 0.5}) {
        double p[2] = {start, 1.0};
        // Seeded the wrong way round, so the first evaluation replaces both values.
        double seen[2] = {1e9, -1e9};
        const int status = LevenbergMarquardtFit(Probe::Function, 2, 2, p, limits, nullptr, seen);
        EXPECT_GE(status, 1) << start;
        EXPECT_GE(seen[0], 0.0) << start;
        EXPECT_LE(seen[1], 0.5) << start;
        EXPECT_EQ(p[0], 0.5) << start;
        EXPECT_NEAR(p[1], 0.25, 1e-9) << start;
    }
}

TEST(LevenbergMarquardt, FixedParameterKeepsItsExactValueAndTheRestFit) {
    // Rosenbrock with x0 fixed at 1/3: the best x1 is 1/9, and 1/3 comes back bit for bit.
    const double third = 1.0 / 3.0;
    // 1/3 has no exact binary form, so passing it through a step calculation could change its last
    // bit. With x0 fixed, the second residual stays at 2/3 and only the first can be brought to 0.
    double p[2] = {third, -2.0};
    const LmParameterLimits limits[2] = {{true, false, false, 0, 0}, {}};
    const int status = LevenbergMarquardtFit(Rosenbrock, 2, 2, p, limits, nullptr, nullptr);
    EXPECT_GE(status, 1);
    EXPECT_LE(status, 4);
    EXPECT_EQ(p[0], third);
    EXPECT_NEAR(p[1], third * third, 1e-9);
}

TEST(LevenbergMarquardt, IterationAndEvaluationLimitsEndWithStatusFive) {
    struct Case { int maxIterations, maxEvaluations; };
    // An evaluation limit of 0 does not stop the run: the case {3, 0} must still complete three
    // iterations. With no iterations allowed, only the start is evaluated and it comes back
    // unchanged.
    for (Case c : {Case{0, 0}, Case{3, 0}, Case{1000, 10}}) {
        double p[2] = {-1.2, 1.0};
        LmConfiguration config;
        config.maxIterations = c.maxIterations;
        config.maxEvaluations = c.maxEvaluations;
        LmResult result;
        EXPECT_EQ(LevenbergMarquardtFit(Rosenbrock, 2, 2, p, nullptr, &config, nullptr, &result), kLmIterationLimit)
            << c.maxIterations << " " << c.maxEvaluations;
        if (c.maxIterations == 0) {
            EXPECT_EQ(result.evaluations, 1);
            EXPECT_EQ(p[0], -1.2);
        }
        if (c.maxIterations == 3) {
            EXPECT_EQ(result.iterations, 3);
        }
        if (c.maxEvaluations == 10) {
            // The limit may be overrun by two evaluations, as many as the problem has parameters.
            EXPECT_LE(result.evaluations, 10 + 2);
        }
    }
}

TEST(LevenbergMarquardt, FailuresReturnTheirCodesAndLeaveParametersAlone) {
    struct NonFinite {
        static int Function(int m, int, const double* x, double* f, void*) {
            // The residuals pull x0 from -1.2 towards 3 but become NaN above 2, so the start is
            // valid and the failure appears only during the fit.
            for (int i = 0; i < m; ++i) f[i] = x[0] > 2.0 ? NAN : x[0] - 3.0;
            return 0;
        }
        // A negative return value from the residual function is expected back unchanged as the
        // fit's status.
        static int Refuses(int, int, const double*, double*, void*) { return -3; }
    };
    const LmParameterLimits fixedBoth[2] = {{true, false, false, 0, 0}, {true, false, false, 0, 0}};
    const LmParameterLimits crossed[2] = {{false, true, true, 1.0, 0.0}, {}};
    // The start value -1.2 lies below this lower limit of 0.
    const LmParameterLimits outside[2] = {{false, true, false, 0.0, 0.0}, {}};
    LmConfiguration negativeTolerance;
    negativeTolerance.ftol = -1;
    struct Case {
        const char* what;
        LmResidualFunction function;
        int points, parameters;
        const LmParameterLimits* limits;
        const LmConfiguration* config;
        int status;
    };
    const Case cases[] = {
        {"no function", nullptr, 2, 2, nullptr, nullptr, kLmNoFunction},
        {"no points", Rosenbrock, 0, 2, nullptr, nullptr, kLmNoPoints},
        {"no parameters", Rosenbrock, 2, 0, nullptr, nullptr, kLmBadInput},
        {"negative tolerance", Rosenbrock, 2, 2, nullptr, &negativeTolerance, kLmBadInput},
        {"every parameter fixed", Rosenbrock, 2, 2, fixedBoth, nullptr, kLmNoFreeParameters},
        {"lower above upper", Rosenbrock, 2, 2, crossed, nullptr, kLmInconsistentLimits},
        {"start below its lower limit", Rosenbrock, 2, 2, outside, nullptr, kLmStartOutsideLimits},
        {"fewer points than parameters", Rosenbrock, 1, 2, nullptr, nullptr, kLmTooFewPoints},
        {"residual becomes NaN", NonFinite::Function, 2, 2, nullptr, nullptr, kLmNonFiniteResidual},
        {"residual function refuses", NonFinite::Refuses, 2, 2, nullptr, nullptr, -3},
    };
    for (const Case& c : cases) {
        double p[2] = {-1.2, 1.0};
        EXPECT_EQ(LevenbergMarquardtFit(c.function, c.points, c.parameters, p, c.limits, c.config, nullptr), c.status)
            << c.what;
        // The NaN case is exempt because steps towards 3 may already have been taken when the NaN
        // turns up.
        if (c.status != kLmNonFiniteResidual) {
            EXPECT_EQ(p[0], -1.2) << c.what;
        }
    }
}

TEST(LevenbergMarquardt, DefaultConfigurationConvergesOnRosenbrock) {
    double p[2] = {-1.2, 1.0};
    SumOfSquaresCalls = 0;
    LmResult result;
    const int status = LevenbergMarquardtFit(CountingRosenbrock, 2, 2, p, nullptr, nullptr, nullptr, &result);
    EXPECT_GE(status, 1);
    EXPECT_LE(status, 4);
    // The reported count must equal the real number of calls, those made for difference quotients
    // included.
    EXPECT_EQ(result.evaluations, SumOfSquaresCalls);
    EXPECT_NEAR(p[0], 1.0, 1e-10);
    EXPECT_NEAR(p[1], 1.0, 1e-10);
    EXPECT_LT(result.finalSumOfSquares, 1e-20);
}
