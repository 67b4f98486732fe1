// dsp/HalfBandDecimator.cpp — coefficient tables and the two all-pass chains.
#include "dsp/HalfBandDecimator.h"

namespace {

// Coefficients of elliptic half-band designs, ascending; they alternate between chain A and
// chain B, starting with A. Set 1 has the steeper transition bands.
const double kSet1[6][12] = {
    {0.236471021, 0.7145421497},
    {0.1207321175, 0.3903621872, 0.6632020224, 0.8907868327},
    {0.1271414136, 0.4005678982, 0.6528245886, 0.8204163892, 0.9176942834, 0.9763114516},
    {0.0771150798, 0.2659685265, 0.4820706251, 0.6651041533, 0.7968204713, 0.8841015086, 0.9412514278,
     0.9820054142},
    {0.0514576174, 0.1862190625, 0.3597865607, 0.5299513728, 0.6725475931, 0.7810257527, 0.8590884928,
     0.9141815688, 0.9540209868, 0.985475023},
    {0.0366815022, 0.1365476246, 0.2746317594, 0.4231386174, 0.5610989698, 0.67754005, 0.7697418339, 0.8398896248,
     0.892260818, 0.93154196, 0.9620945484, 0.9878163707},
};

// Order 6, eighth coefficient (fourth of chain B): the design these twelve values come from
// (transition width 0.05 of the sample rate) gives 0.6329609555 there, between its
// neighbours 0.5376610531 and 0.7214184024 as the alternation requires; the digits
// 0.0632960955 once stood here, a decimal shift that left about 4.5 dB of stop band.
const double kSet0[6][12] = {
    {0.236471021, 0.7145421497},
    {0.0798664262, 0.2838293449, 0.5453536511, 0.8344118915},
    {0.060297391, 0.2159714446, 0.4125907204, 0.6043586265, 0.7727156537, 0.9238861387},
    {0.0358327884, 0.1340901419, 0.2720401434, 0.4243248713, 0.5720571972, 0.7062921421, 0.827124762,
     0.9415030942},
    {0.0236683142, 0.090565559, 0.1898947623, 0.3078575724, 0.4315731806, 0.5516782403, 0.6632020224,
     0.7652146864, 0.8600155425, 0.9524772838},
    {0.0167746668, 0.0650131927, 0.1390214882, 0.2309412999, 0.3325011117, 0.4364942348, 0.5376610531,
     0.6329609555, 0.7214184024, 0.8037808679, 0.8821858402, 0.9599687405},
};

} // namespace

double CHalfBandDecimator::Chain::Run(double x) {
    for (int i = 0; i < count; ++i) {
        AllPass& s = section[i];
        const double y = s.x2 + s.a * (x - s.y2);
        s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
        x = y;
    }
    return x;
}

void CHalfBandDecimator::Chain::Clear() {
    for (AllPass& s : section) s.x1 = s.x2 = s.y1 = s.y2 = 0;
}

void CHalfBandDecimator::Design(int order, int set) {
    if (order < 1 || order > kMaxSections) order = 1;
    const double* coefficients = set == 1 ? kSet1[order - 1] : kSet0[order - 1];
    chainA_.count = chainB_.count = order;
    for (int i = 0; i < order; ++i) {
        chainA_.section[i].a = coefficients[2 * i];
        chainB_.section[i].a = coefficients[2 * i + 1];
    }
}

void CHalfBandDecimator::Reset() {
    chainA_.Clear();
    chainB_.Clear();
    delayedB_ = 0;
}

float CHalfBandDecimator::Process(float x) {
    const double a = chainA_.Run(x);
    const double out = (a + delayedB_) / 2;
    delayedB_ = chainB_.Run(x);
    return float(out);
}
