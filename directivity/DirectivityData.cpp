// directivity/DirectivityData.cpp — band selection, normalisation, band polars and .dpf files.
#include "directivity/DirectivityData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>

#include "core/LevelLimits.h"
#include "dsp/FrequencyAxis.h"
#include "platform/UserMessages.h"

namespace {

// Keeps a set of level curves, one for each angle over a shared frequency list, and derives
// polars, directivity factors and beamwidths for its third-octave bands. SelectBands fixes the
// list and the band positions and has to run before AddCurve, which fits curves to that list.
// MirrorAngles appends at the end, so SortByAngle must follow it before ComputeBandPolars, which
// expects ascending angles. Save and Load share one byte layout and have to change together; band
// results are not stored but computed again after loading.
constexpr char kSignature[4] = {'D', 'P', 'F', 0};
constexpr const char* kBadData = "Bad data in directivity file!";

// The octave nominals from 2 Hz: the table's first entry (1 Hz) is no band of a set.
const float* SetOctaveNominals() { return OctaveNominals() + 1; }
constexpr int kSetOctaveNominalCount = 16;

// The positions of the nominals of one band series within the list: the first nominal
// among the first `window` entries, the last among the last `window`, every `step` between.
int BandPositions(const std::vector<float>& list, const float* nominals, int nominalCount, int window, int step,
                  int* positions, int capacity) {
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return 0;
    // Tries the nominals from the lowest up, so the lowest one inside the window wins. The
    // comparison is exact: the list must hold the very same float values as the nominals.
    int first = -1;
    for (int i = 0; i < nominalCount && first < 0; ++i)
        for (int k = 0; k < std::min(window, n); ++k)
            if (list[k] == nominals[i]) {
                first = k;
                break;
            }
    int last = -1;
    for (int i = nominalCount - 1; i >= 0 && last < 0; --i)
        for (int k = std::max(0, n - window); k < n; ++k)
            if (list[k] == nominals[i]) {
                last = k;
                break;
            }
    // Also covers a missing last nominal, as -1 lies below a valid first. With first = 3, last =
    // 27 and a step of 8 the positions are 3, 11, 19 and 27.
    if (first < 0 || last < first)
        return 0;
    int count = 0;
    for (int p = first; p <= last && count < capacity; p += step)
        positions[count++] = p;
    return count;
}

// Appends the value's bytes in the machine's own order; ByteReader::Get copies them back the same
// way.
template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T>
void PutArray(std::string& out, const T* values, int count) {
    out.append(reinterpret_cast<const char*>(values), sizeof(T) * static_cast<std::size_t>(count));
}

// Reads little-endian values from a byte string, remembering a short read.
class ByteReader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}
    template <typename T>
    T Get() {
        T value{};
        GetArray(&value, 1);
        return value;
    }
    template <typename T>
    void GetArray(T* values, std::size_t count) {
        const std::size_t size = sizeof(T) * count;
        // Dividing the remaining bytes avoids an overflow in size: with 10 bytes left, 10 / 4 = 2,
        // so a request for three 4-byte values fails. After one failure later reads do nothing and
        // Get returns zero, which lets a caller test Ok() once after a run of reads.
        if (!ok_ || count > (bytes_.size() - at_) / sizeof(T)) {
            ok_ = false;
            return;
        }
        std::memcpy(values, bytes_.data() + at_, size);
        at_ += size;
    }
    std::size_t Remaining() const { return bytes_.size() - at_; }
    bool Ok() const { return ok_; }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// What a stored set may hold. A curve computed from a response lies within a few hundred dB
// (the analysis floors powers near -340 dB, and normalising and compensation shift that by
// at most a few hundred more); angles lie within a full turn either way; frequencies within
// the bounds of every curve file (core/LevelLimits.h). Beyond that a value was not written by this program, and the band powers
// (10^(L/10)), factors and beamwidths made from it overflow into inf or NaN.
constexpr float kDirectivityLevelLimitDb = 1000;

// NaN fails the comparison as well, so it is rejected together with infinities and values that are
// too large.
bool AllWithin(const std::vector<float>& values, float limit) {
    return std::all_of(values.begin(), values.end(), [limit](float v) { return std::fabs(v) <= limit; });
}

// The half-width on one side of the 0-degree angle z: the first angle whose level lies 6 dB
// or more from the reference, interpolated towards its neighbour nearer to z.
float HalfWidth(const std::vector<float>& angles, const std::vector<float>& polar, float reference, int z, int step) {
    // The distance from the reference counts in both directions, so a level 6 dB above it ends the
    // search too. The zero angle itself is taken as distance 0.
    auto level = [&](int j) { return j == z ? 0.0f : std::fabs(polar[j] - reference); };
    const int count = static_cast<int>(angles.size());
    for (int j = z + step; j >= 0 && j < count; j += step) {
        const float d = level(j);
        if (d >= 6) {
            const int inner = j - step;
            const float dInner = level(inner);
            const float span = std::fabs(angles[j] - angles[inner]);
            const float theta = step < 0 ? -angles[j] : angles[j];
            // With a distance of 4 dB at 30 degrees and 8 dB at 40, the half-width is 40 - 10 * (8
            // - 6) / 4 = 35 degrees. On the negative side theta is the angle with its sign turned,
            // so both sides give positive widths.
            const float half = d == dInner ? theta : theta - span * (d - 6) / std::fabs(d - dInner);
            return std::min(half, 180.0f);
        }
        if (std::fabs(angles[j]) >= 180)
            return 180;
    }
    // The angles ran out before a 6 dB change, which counts as a full half turn; a polar without
    // such a change on either side gets a beamwidth of 360.
    return 180;
}

} // namespace

// One set shared by its callers, created on the first call.
CDirectivityData& GetDirectivityData() {
    static CDirectivityData data;
    return data;
}

// Removes the measured curves but leaves the frequency list, the band positions and the computed
// band data in place.
void CDirectivityData::ClearResponses() {
    Angles.clear();
    Curves.clear();
}

// Takes the series entries from low to high. If both limits fall between two neighbouring entries,
// lo is one more than hi, and the maximum below keeps the single entry at lo, so the list is not
// empty. Curves already added are not resized.
void CDirectivityData::SelectBands(float low, float high) {
    const float* series = NominalSeries24();
    int lo = 0;
    for (int i = 0; i < kNominalSeries24Count; ++i)
        if (series[i] >= low) {
            lo = i;
            break;
        }
    int hi = 0;
    for (int i = kNominalSeries24Count - 1; i >= 0; --i)
        if (series[i] <= high) {
            hi = i;
            break;
        }
    Frequencies.assign(series + lo, series + std::max(lo, hi) + 1);
    // Third-octave bands are every 8th entry and octave bands every 24th. The capacity is one
    // below the array size, which keeps the counts within what Load accepts.
    ThirdOctaveCount = BandPositions(Frequencies, ThirdOctaveNominals(), kThirdOctaveNominalCount, 9, 8,
                                     ThirdOctavePositions, kMaxThirdOctaveBands - 1);
    OctaveCount = BandPositions(Frequencies, SetOctaveNominals(), kSetOctaveNominalCount, 25, 24, OctavePositions,
                                kMaxOctaveBands - 1);
}

bool CDirectivityData::AddCurve(float angle, std::vector<float> curve) {
    if (AngleCount() >= kMaxDirectivityAngles) {
        ShowMessage(kTooManyAnglesMessage);
        return false;
    }
    // Cuts a longer curve and fills a shorter one with 0, so that curves can be indexed by
    // position in Frequencies.
    curve.resize(Frequencies.size(), 0.0f);
    Angles.push_back(angle);
    Curves.push_back(std::move(curve));
    return true;
}

// An insertion sort that moves angle and curve together. Equal angles are not swapped and keep
// their order.
void CDirectivityData::SortByAngle() {
    for (int i = 1; i < AngleCount(); ++i)
        for (int j = i; j > 0 && Angles[j] < Angles[j - 1]; --j) {
            std::swap(Angles[j], Angles[j - 1]);
            std::swap(Curves[j], Curves[j - 1]);
        }
}

// Compares exactly and returns the first match, or -1.
int CDirectivityData::IndexOfAngle(float angle) const {
    for (int i = 0; i < AngleCount(); ++i)
        if (Angles[i] == angle)
            return i;
    return -1;
}

float CDirectivityData::NormalizeToMax() {
    // Start value for the search; a set without curves returns it unchanged.
    float largest = -301;
    for (const auto& curve : Curves)
        for (float v : curve)
            largest = std::max(largest, v);
    for (auto& curve : Curves)
        for (float& v : curve)
            v -= largest;
    return largest;
}

// Makes the curves relative to the one at the given angle. With an offset of 0, a level of -9
// where the reference has -3 becomes -6. If the angle is not in the set, nothing changes.
void CDirectivityData::NormalizeToAngle(float offset, float angle) {
    const int a = IndexOfAngle(angle);
    if (a < 0)
        return;
    const std::vector<float> reference = Curves[a];
    for (int i = 0; i < AngleCount(); ++i)
        if (i != a)
            for (int k = 0; k < FrequencyCount(); ++k)
                Curves[i][k] -= offset + reference[k];
    // The reference curve becomes flat at the offset, the pattern by which Load recognises a
    // normalised set in version 256 files.
    std::fill(Curves[a].begin(), Curves[a].end(), offset);
}

bool CDirectivityData::MirrorAngles() {
    // A negative angle means the set already has two sides, so there is nothing to add and the
    // call succeeds.
    if (std::any_of(Angles.begin(), Angles.end(), [](float a) { return a < 0; }))
        return true;
    const int copies = static_cast<int>(std::count_if(Angles.begin(), Angles.end(), [](float a) { return a != 0; }));
    // Checked before the first copy is added, so a set that would grow too large is left
    // untouched.
    if (AngleCount() + copies > kMaxDirectivityAngles) {
        ShowMessage(kTooManyAnglesMessage);
        return false;
    }
    // The count is taken beforehand because the loop appends to the same vectors. Angles 0, 30, 60
    // become 0, 30, 60, -30, -60; zero is not doubled.
    const int count = AngleCount();
    for (int i = 0; i < count; ++i)
        if (Angles[i] != 0) {
            Angles.push_back(-Angles[i]);
            Curves.push_back(Curves[i]);
        }
    return true;
}

void CDirectivityData::ClearBandData() {
    // Covers the full arrays rather than ThirdOctaveCount, since an earlier set may have had more
    // bands.
    for (int i = 0; i < kMaxThirdOctaveBands; ++i) {
        Polar[i].clear();
        ReferenceValue[i] = 0;
        BandFrequency[i] = 0;
        Q[i] = 0;
        Beamwidth[i] = 0;
    }
    SymmetricRange = 0;
}

void CDirectivityData::ComputeBandPolars(bool normalise, int directivityType) {
    // Band data of an earlier set would be sized for another angle count.
    ClearBandData();
    const int count = AngleCount();
    int z = -1;
    for (int j = 0; j < count; ++j)
        if (Angles[j] == 0)
            z = j;
    // The polars are compared with the level at 0 degrees, so without that angle the call ends
    // with the band data cleared.
    if (count == 0 || z < 0) {
        ShowMessage("Reference (Zero) angle must be specified");
        return;
    }
    // Compares just the first and last angle, which is why the angles must be sorted. A set from
    // -90 to 90 qualifies; one from 0 to 180 does not and keeps a factor of 1.
    SymmetricRange = Angles.front() == -Angles.back() && Angles.back() >= 60 ? 1 : 0;
    for (int i = 0; i < ThirdOctaveCount; ++i) {
        const int k = ThirdOctavePositions[i];
        BandFrequency[i] = Frequencies[k];
        std::vector<float>& polar = Polar[i];
        polar.resize(count);
        float largest = -200;
        for (int j = 0; j < count; ++j) {
            polar[j] = Curves[j][k];
            largest = std::max(largest, polar[j]);
        }
        ReferenceValue[i] = polar[z];
        if (normalise) {
            for (float& v : polar)
                v -= largest;
            // The reference moves by the same amount as the polar, so the differences used for the
            // beamwidth do not depend on normalising.
            ReferenceValue[i] -= largest;
        }
        double q = 1;
        if (SymmetricRange) {
            auto power = [&](int j) { return std::pow(10.0, polar[j] / 10.0); };
            const double pz = power(z);
            if (directivityType == kDirectivitySpherical) {
                double sum = 0;
                for (int j = 1; j < count; ++j) {
                    const double step = std::fabs(Angles[j] - Angles[j - 1]) * std::numbers::pi / 180;
                    // Weights power by the sine of the angle, since a ring around the axis grows
                    // with it. For equal power from -180 to 180 the sum is close to 4 and q close
                    // to 1; from -90 to 90 it is about 2 and q about 2, as the uncovered back half
                    // adds nothing.
                    sum += power(j - 1) * step * std::fabs(std::sin(Angles[j - 1] * std::numbers::pi / 180));
                }
                q = pz / (0.25 * sum);
            } else {
                double covered = 0;
                double weighted = 0;
                for (int j = 1; j < count; ++j) {
                    const double step = std::fabs(Angles[j] - Angles[j - 1]);
                    covered += step;
                    weighted += (power(j - 1) + power(j)) / 2 * step;
                }
                const double mean = weighted / covered;
                // The mean is a trapezoid average over the covered angle. Up to a half circle it
                // is halved, as if the other half radiated nothing: equal power gives 2 for -90 to
                // 90 and 1 for -180 to 180.
                q = covered < 185 ? pz / (0.5 * mean) : pz / mean;
            }
        }
        // A reference hundreds of dB above the sides gives a factor past float range; the
        // largest float keeps it a number (and its narrowing defined).
        Q[i] = static_cast<float>(std::min(q, double(std::numeric_limits<float>::max())));
        Beamwidth[i] = HalfWidth(Angles, polar, ReferenceValue[i], z, -1) +
                       HalfWidth(Angles, polar, ReferenceValue[i], z, +1);
    }
}

// A factor of 2 gives 3.01 dB. Zero and negative factors have no logarithm and get the lower level
// limit.
double DirectivityIndexDb(double q) { return q > 0 ? 10 * std::log10(q) : -kLevelLimitDb; }

// An exact match returns at once, and of two bands equally far away the lower index wins. Without
// bands the result is 0, so callers that need a real band must check ThirdOctaveCount.
int CDirectivityData::NearestBandIndex(float frequency) const {
    int best = 0;
    for (int i = 0; i < ThirdOctaveCount; ++i) {
        if (BandFrequency[i] == frequency)
            return i;
        if (std::fabs(BandFrequency[i] - frequency) < std::fabs(BandFrequency[best] - frequency))
            best = i;
    }
    return best;
}

bool CDirectivityData::Save(const std::string& path) {
    if (AngleCount() == 0 || FrequencyCount() == 0)
        return false;
    std::string out;
    out.append(kSignature, 4);
    Put<std::int32_t>(out, kDpfVersion);
    Put<std::int32_t>(out, FrequencyCount());
    Put<std::int32_t>(out, ThirdOctaveCount);
    Put<std::int32_t>(out, OctaveCount);
    Put<std::int32_t>(out, AngleCount());
    Put<float>(out, NormalizationLevel);
    Put<std::int32_t>(out, Normalized);
    Put<float>(out, NormalizationAngle);
    Put<std::int32_t>(out, Smoothing);
    Put<std::int32_t>(out, static_cast<std::int32_t>(UserInfo.size()));
    // Load reads this word and drops it; it has to stay, or the arrays behind it would shift.
    Put<std::int32_t>(out, 0);
    PutArray(out, Angles.data(), AngleCount());
    PutArray(out, Frequencies.data(), FrequencyCount());
    PutArray(out, ThirdOctavePositions, ThirdOctaveCount);
    PutArray(out, OctavePositions, OctaveCount);
    for (const auto& curve : Curves)
        PutArray(out, curve.data(), FrequencyCount());
    out += UserInfo;

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing writes out what is still buffered, so the test after it also catches a disk that
    // filled up late.
    file.close();
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    Path = path;
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
    // path as the name.
    FileName = path.substr(path.find_last_of('/') + 1);
    return true;
}

bool CDirectivityData::Load(const std::string& path, int directivityType) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ByteReader in(bytes);
    char signature[4] = {};
    in.GetArray(signature, 4);
    if (!in.Ok() || std::memcmp(signature, kSignature, 4) != 0) {
        ShowMessage("Bad file signature");
        return false;
    }
    const std::int32_t version = in.Get<std::int32_t>();
    if (version >= 258) {
        ShowMessage("Error: .dpf file made with newer Kelvo version");
        return false;
    }
    // Reads into a separate set, so a file rejected halfway leaves the current one unchanged.
    CDirectivityData read;
    const std::int32_t frequencyCount = in.Get<std::int32_t>();
    read.ThirdOctaveCount = in.Get<std::int32_t>();
    read.OctaveCount = in.Get<std::int32_t>();
    const std::int32_t angleCount = in.Get<std::int32_t>();
    if (version > 256) {
        read.NormalizationLevel = in.Get<float>();
        read.Normalized = in.Get<std::int32_t>();
        read.NormalizationAngle = in.Get<float>();
    } else {
        // Files up to version 256 have no normalisation fields, so the current set's values stand
        // in; for version 256 they may be replaced further down.
        read.NormalizationLevel = NormalizationLevel;
        read.Normalized = Normalized;
        read.NormalizationAngle = NormalizationAngle;
    }
    read.Smoothing = in.Get<std::int32_t>();
    const std::int32_t infoLength = in.Get<std::int32_t>();
    in.Get<std::int32_t>();
    // Counts and positions decide every later read: each is checked against what the
    // arrays can hold and what the file still has.
    const bool countsSound = in.Ok() && frequencyCount > 0 && frequencyCount <= kNominalSeries24Count &&
                             read.ThirdOctaveCount >= 0 && read.ThirdOctaveCount < kMaxThirdOctaveBands &&
                             read.OctaveCount >= 0 && read.OctaveCount < kMaxOctaveBands && angleCount > 0 &&
                             angleCount <= kMaxDirectivityAngles && infoLength >= 0 &&
                             static_cast<std::size_t>(infoLength) <= in.Remaining();
    if (!countsSound) {
        ShowMessage(kBadData);
        return false;
    }
    // The counts are within bounds from here on. A file that ends early shows in Ok(), tested once
    // after the last read.
    read.Angles.resize(angleCount);
    in.GetArray(read.Angles.data(), angleCount);
    read.Frequencies.resize(frequencyCount);
    in.GetArray(read.Frequencies.data(), frequencyCount);
    in.GetArray(read.ThirdOctavePositions, read.ThirdOctaveCount);
    in.GetArray(read.OctavePositions, read.OctaveCount);
    read.Curves.assign(angleCount, std::vector<float>(frequencyCount));
    for (auto& curve : read.Curves)
        in.GetArray(curve.data(), frequencyCount);
    read.UserInfo.resize(infoLength);
    in.GetArray(read.UserInfo.data(), infoLength);
    bool sound = in.Ok() && AllWithin(read.Angles, 360) && AllUsableFrequencies(read.Frequencies.data(), long(read.Frequencies.size()));
    for (const auto& curve : read.Curves)
        sound = sound && AllWithin(curve, kDirectivityLevelLimitDb);
    // Positions index the frequency list and the curves in ComputeBandPolars, so one outside the
    // list would read past their ends.
    auto inList = [frequencyCount](int p) { return p >= 0 && p < frequencyCount; };
    sound = sound && std::all_of(read.ThirdOctavePositions, read.ThirdOctavePositions + read.ThirdOctaveCount, inList) &&
            std::all_of(read.OctavePositions, read.OctavePositions + read.OctaveCount, inList);
    if (!sound) {
        ShowMessage(kBadData);
        return false;
    }
    if (version == 256) {
        const int zero = read.IndexOfAngle(0);
        if (zero >= 0) {
            const auto& curve = read.Curves[zero];
            if (std::all_of(curve.begin(), curve.end(), [&](float v) { return v == curve.front(); })) {
                read.NormalizationLevel = curve.front();
                read.NormalizationAngle = 0;
                read.Normalized = 1;
            }
        }
    }
    // The FFT length is not in the file and would be lost when the current set is replaced.
    read.FftLength = FftLength;
    read.Path = path;
    read.FileName = path.substr(path.find_last_of('/') + 1);
    *this = std::move(read);
    // Has to come after the assignment, as it works on the loaded curves. A set without a 0-degree
    // angle still counts as loaded; it brings up the message and has no band data.
    ComputeBandPolars(true, directivityType);
    return true;
}
