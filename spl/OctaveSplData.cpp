// spl/OctaveSplData.cpp — the octave SPL record, its `.oc1` file and its overlays.
#include "spl/OctaveSplData.h"

#include "core/ByteFields.h"
#include "core/LevelLimits.h"
#include "platform/UserMessages.h"
#include "spl/NoiseRatings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Turns one measurement record into a flat byte image and back, and fills in the noise ratings
// that follow from its band levels. Save writes what FileBytes builds, and Load reads the same
// fields in the same order into a copy, checks them, computes the ratings and only then replaces
// the record. The ratings are not stored, so they always come from the levels. The free functions
// at the end work on one overlay set shared by the whole process.
constexpr char kSignature[4] = {'O', 'C', '1', '\0'};
constexpr std::int32_t kVersion = 256;
constexpr std::size_t kHeaderBytes = 16;

}  // namespace

// The order of these calls is the file format: Load reads the fields back in exactly this
// sequence, so a change here needs the same change there. The casts to int32_t fix the stored
// width of the integers, whatever the width of int. Path, name, colour and the shown flag are left
// out.
std::string COctaveSplData::FileBytes() const {
    std::string bytes(kSignature, 4);
    PutField(bytes, kVersion);
    PutField(bytes, std::int32_t(bandCount));
    PutField(bytes, std::int32_t(info.size()));
    for (int i = 0; i < bandCount; ++i) PutField(bytes, bandFreq[i]);
    for (int i = 0; i < bandCount; ++i) PutField(bytes, bandLevel[i]);
    PutField(bytes, intgTime);
    PutField(bytes, widebandLevel);
    PutField(bytes, std::int32_t(weighting));
    bytes += info;
    return bytes;
}

bool COctaveSplData::Save(const std::string& to) {
    std::ofstream file(to, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowMessage("Can't create the file");
        return false;
    }
    const std::string bytes = FileBytes();
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // The flush pushes buffered bytes out now, so a full disk is reported here. Left to the
    // destructor, the failure would go unnoticed and path would already name the new file.
    if (!file.flush()) {
        ShowMessage("Can't create the file");
        return false;
    }
    path = to;
    return true;
}

bool COctaveSplData::Load(const std::string& from) {
    std::ifstream file(from, std::ios::binary);
    if (!file) {
        ShowMessage("Can't open the file");
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ByteReader in(bytes);
    char signature[4] = {1, 1, 1, 1};
    // All four signature bytes are compared, the closing zero included. A file shorter than that
    // fails in ReadArray, before memcmp runs.
    if (!in.ReadArray(signature, 4) || std::memcmp(signature, kSignature, 4) != 0) {
        ShowMessage("Bad .oc1 file signature");
        return false;
    }
    std::int32_t version = 0, count = 0, textLength = 0;
    if (!in.Read(&version) || !in.Read(&count) || !in.Read(&textLength)) {
        ShowMessage("Unexpected end of .oc1 file");
        return false;
    }
    // Only newer versions are refused: 256 and anything lower is read with this one layout, 257 is
    // not.
    if (version > kVersion) {
        ShowMessage("Wrong .oc1 file version");
        return false;
    }
    // The record holds ten bands; every file this program writes holds ten.
    if (count != kOctaveSplBands) {
        ShowMessage("Bad .oc1 file band count");
        return false;
    }
    // Everything is read into a copy: a refused file leaves no half-read record behind.
    COctaveSplData read = *this;
    // The && chain stops at the first field that is missing. Bytes left over after the text are
    // tolerated, because Left() only has to reach textLength.
    const bool complete = in.ReadArray(read.bandFreq, count) && in.ReadArray(read.bandLevel, count) &&
                          in.Read(&read.intgTime) && in.Read(&read.widebandLevel) && in.Read(&read.weighting) &&
                          textLength >= 0 && in.Left() >= std::size_t(textLength);
    if (!complete) {
        ShowMessage("Unexpected end of .oc1 file");
        return false;
    }
    // The levels go through powers of ten into the ratings and the overlays' graphs: beyond
    // the bound the meter holds them to, they would come out as infinities.
    const bool usable = std::all_of(read.bandFreq, read.bandFreq + count, UsableFrequency) &&
                        std::all_of(read.bandLevel, read.bandLevel + count, UsableMeterLevel) &&
                        std::isfinite(read.intgTime) && UsableMeterLevel(read.widebandLevel);
    if (!usable) {
        ShowMessage("Bad .oc1 file data");
        return false;
    }
    read.info = in.ReadText(std::size_t(textLength));
    read.bandCount = count;
    // Has to follow the range check, since the ratings are worked out from the levels just read.
    read.ComputeAllRatings();
    read.path = from;
    read.shown = 1;
    *this = std::move(read);
    return true;
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
void COctaveSplData::ComputeNR() { nr = ::ComputeNR(bandLevel); }
void COctaveSplData::ComputeNC() { nc = ::ComputeNC(bandLevel); }
void COctaveSplData::ComputePNC() { pnc = ::ComputePNC(bandLevel); }

// Value and marks are replaced together, so marks from earlier levels never stand beside a new
// value.
void COctaveSplData::ComputeRC() {
    const MarkedRating r = ::ComputeRC(bandLevel);
    rc = r.value;
    rcMarks = r.marks;
}

void COctaveSplData::ComputeNCB() {
    const MarkedRating r = ::ComputeNCB(bandLevel);
    ncb = r.value;
    ncbMarks = r.marks;
}

void COctaveSplData::ComputeAllRatings() {
    ComputeNR();
    ComputeNC();
    ComputePNC();
    ComputeRC();
    ComputeNCB();
}

// The static is built on the first call, so use during start-up does not depend on the
// initialisation order of other files.
COverlaySet<COctaveSplData>& GetOctSplOverlayArray() {
    static COverlaySet<COctaveSplData> overlays;
    return overlays;
}

bool LoadOctSplOverlay(const std::string& path) { return GetOctSplOverlayArray().LoadAppend(path); }
void DeleteAllOctSplOverlays() { GetOctSplOverlayArray().DeleteAll(); }
void DeleteLastOctSplOverlay() { GetOctSplOverlayArray().DeleteLast(); }
int CountVisibleOctSplOverlays() { return GetOctSplOverlayArray().CountShown(); }

const char* TimeWeightingSuffix(double intgTime) {
    if (intgTime == 1.0)
        return "S";
    if (intgTime == 0.125)
        return "F";
    if (intgTime == 0.035)
        return "I";
    return "";
}
