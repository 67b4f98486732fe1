// spl/SplHistoryFile.cpp — the `.spl` file of the SPL history: a 120-byte little-endian
// header, the curves whose flags are set, and the user's information text.
#include "spl/SplHistory.h"

#include "core/ByteFields.h"
#include "core/LevelLimits.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kSignature[4] = {'S', 'P', 'L', '\0'};
constexpr std::int32_t kVersion = 256;
constexpr std::uint64_t kHeaderBytes = 120;
// The longest run the meter can log, 240:59:59, with the room Init adds: a file that claims
// more records than that was not written by a meter and would only exhaust the memory.
constexpr std::uint64_t kMaxSecondRecords = 241ull * 3600 + 2;
constexpr std::uint64_t kMaxFastRecords = 10 * 241ull * 3600 + 20;

template <typename T>
void PutArray(std::string& bytes, const std::vector<T>& values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) PutField(bytes, i < values.size() ? values[i] : T{});
}

// A meter's blocks last about 100 ms and its seconds about 1 s; a longer step, or a recorded
// time beyond any run, would only carry the clock arithmetic of the logs out of range.
constexpr double kLongestStep = 10;
constexpr double kLongestRecord = 1e7;  // s, beyond 241 hours

bool UsableStep(double step) { return std::isfinite(step) && step > 0 && step <= kLongestStep; }

}  // namespace

// Reads and writes the private arrays of the record.
class CSplHistoryFile {
public:
    static std::string Bytes(const CSplHistory& h);
    static bool Read(const std::string& bytes, CSplHistory* into);
};

std::string CSplHistoryFile::Bytes(const CSplHistory& h) {
    std::string bytes(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::uint32_t(h.fastCount));
    PutField(bytes, std::uint32_t(h.secondCount));
    PutField(bytes, std::int32_t(h.userInfo.size()));
    for (int flag : h.curveFlags) PutField(bytes, std::int32_t(flag));
    PutField(bytes, std::int32_t(h.splLetter));
    PutField(bytes, std::int32_t(h.leqLetter));
    PutField(bytes, h.secondStep);
    PutField(bytes, h.fastStep);
    PutField(bytes, h.recordedTime);
    PutField(bytes, h.startTime);
    PutField(bytes, std::int32_t(h.cursorIndex));
    for (float v : {h.slowMax, h.slowMin, h.fastMax, h.fastMin, h.impulseMax, h.impulseMin, h.impulseLeq, h.peakMax})
        PutField(bytes, v);
    if (h.curveFlags[kSplFast]) PutArray(bytes, h.fast_, h.fastCount);
    if (h.curveFlags[kSplLeq]) PutArray(bytes, h.leq_, h.secondCount);
    if (h.curveFlags[kSplSlow]) PutArray(bytes, h.slow_, h.secondCount);
    if (h.curveFlags[kSplImpulse]) PutArray(bytes, h.impulse_, h.secondCount);
    if (h.curveFlags[kSplPeak]) PutArray(bytes, h.peak_, h.secondCount);
    if (h.curveFlags[kSplOverload]) PutArray(bytes, h.overload_, h.secondCount);
    bytes += h.userInfo;
    return bytes;
}

bool CSplHistory::Save(const std::string& path) {
    const std::string bytes = CSplHistoryFile::Bytes(*this);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file.flush()) {
        ShowMessage("Can't create the file");
        return false;
    }
    fileName = path;
    return true;
}

bool CSplHistoryFile::Read(const std::string& bytes, CSplHistory* h) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 4) != 0) {
        ShowMessage("Bad .spl file signature");
        return false;
    }
    ByteReader in(bytes);
    char signature[4];
    for (char& c : signature) in.Read(&c);
    std::int32_t version = 0;
    in.Read(&version);
    if (version > kVersion) {
        ShowMessage("Wrong .spl file version");
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        ShowMessage("Unexpected end of .spl file");
        return false;
    }
    std::uint32_t fastCount = 0, secondCount = 0;
    std::int32_t textLength = 0;
    in.Read(&fastCount);
    in.Read(&secondCount);
    in.Read(&textLength);
    for (int& flag : h->curveFlags) {
        std::int32_t v = 0;
        in.Read(&v);
        flag = v;
    }
    // Every count must fit what a meter can record and what the file holds.
    const auto on = [h](SplCurve c) { return std::uint64_t(h->curveFlags[c] != 0); };
    const std::uint64_t need = kHeaderBytes + 4 * std::uint64_t(fastCount) * on(kSplFast) +
                               4 * std::uint64_t(secondCount) * (on(kSplLeq) + on(kSplSlow) + on(kSplImpulse) + on(kSplPeak)) +
                               secondCount * on(kSplOverload) + std::uint64_t(textLength < 0 ? 0 : textLength);
    if (secondCount > kMaxSecondRecords || fastCount > kMaxFastRecords || textLength < 0) {
        ShowMessage("Bad .spl file data");
        return false;
    }
    if (need > bytes.size()) {
        ShowMessage("Unexpected end of .spl file");
        return false;
    }
    h->secondCount = secondCount;
    h->fastCount = fastCount;
    h->secondCapacity = int(secondCount);
    h->fastCapacity = fastCount;
    std::int32_t letter = 0;
    in.Read(&letter);
    h->splLetter = letter;
    in.Read(&letter);
    h->leqLetter = letter;
    in.Read(&h->secondStep);
    in.Read(&h->fastStep);
    in.Read(&h->loggingTime);
    h->recordedTime = h->loggingTime;
    in.Read(&h->startTime);
    std::int32_t cursor = 0;
    in.Read(&cursor);
    for (float* v : {&h->slowMax, &h->slowMin, &h->fastMax, &h->fastMin, &h->impulseMax, &h->impulseMin,
                     &h->impulseLeq, &h->peakMax})
        in.Read(v);
    // The steps divide every time of the graph and the logs.
    // The sound exposure level adds 10 lg of the recorded time: a record that holds seconds
    // but next to no time would print it as -inf (or thousands of dB below zero).
    const bool timeForTheRecords = secondCount == 0 || h->recordedTime >= h->fastStep;
    if (!UsableStep(h->secondStep) || !UsableStep(h->fastStep) || !(h->recordedTime >= 0) ||
        !(h->recordedTime <= kLongestRecord) || !timeForTheRecords) {
        ShowMessage("Bad .spl file data");
        return false;
    }
    if (h->curveFlags[kSplFast]) in.ReadArray(h->fast_, fastCount);
    if (h->curveFlags[kSplLeq]) in.ReadArray(h->leq_, secondCount);
    if (h->curveFlags[kSplSlow]) in.ReadArray(h->slow_, secondCount);
    if (h->curveFlags[kSplImpulse]) in.ReadArray(h->impulse_, secondCount);
    if (h->curveFlags[kSplPeak]) in.ReadArray(h->peak_, secondCount);
    if (h->curveFlags[kSplOverload]) in.ReadArray(h->overload_, secondCount);
    // Every level feeds the statistics, the logs and the read-outs: one that is no number,
    // or beyond the bound the meter holds its levels to, would come out of them as "inf" or
    // "nan".
    const float extremes[] = {h->slowMax, h->slowMin,    h->fastMax,    h->fastMin,
                              h->impulseMax, h->impulseMin, h->impulseLeq, h->peakMax};
    bool usable = AllValuesPass(extremes, long(std::size(extremes)), UsableMeterLevel);
    for (const std::vector<float>* levels : {&h->fast_, &h->leq_, &h->slow_, &h->impulse_, &h->peak_})
        usable = usable && AllValuesPass(levels->data(), long(levels->size()), UsableMeterLevel);
    if (!usable) {
        ShowMessage("Bad .spl file data");
        return false;
    }
    for (int c = 0; c < kSplCurveCount; ++c) h->allocated_[c] = h->curveFlags[c] != 0;
    h->userInfo = in.ReadText(std::size_t(textLength));
    h->valid = 1;
    const int count = h->CursorCount();
    h->cursorIndex = cursor < 0 ? 0 : cursor >= count ? std::max(count - 1, 0) : cursor;
    return true;
}

bool CSplHistory::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ShowMessage("Can't open the file");
        return false;
    }
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        ShowMessage("Can't allocate memory for SPL history data!");
        return false;
    }
    // Read into a record of its own: the current one changes only once the file proved good.
    CSplHistory loaded;
    try {
        if (!CSplHistoryFile::Read(bytes, &loaded))
            return false;
    } catch (const std::bad_alloc&) {
        ShowMessage("Can't allocate memory for SPL history data!");
        return false;
    }
    loaded.active = active;
    loaded.markerIndex = markerIndex;
    loaded.fileName = path;
    *this = std::move(loaded);
    return true;
}
