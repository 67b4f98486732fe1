// steppedsine/VoltageSweepRecords.cpp — appends, stores and cursor rules of the sweep records.
#include "steppedsine/VoltageSweepRecords.h"

namespace {

// Grows the sweep records point by point, places their cursors and hands out the shared instances.
// In a voltage step of the displacement record the voltage append comes first: it raises the
// count, and the Set methods then write to that newest point, while the harmonic appends keep
// counts of their own. A refused append or store returns false and changes nothing.
bool SetNewest(float* values, int count, float value) {
    if (count <= 0)
        return false;
    values[count - 1] = value;
    return true;
}

bool Append(float* values, std::int32_t& count, float value) {
    if (count < 0 || count >= kSweepMaxPoints)
        return false;
    values[count++] = value;
    return true;
}

}  // namespace

int SweepCursorAtVoltage(const float* values, int count, float v) {
    if (count <= 0)
        return -1;
    if (v < values[0])
        return 0;
    // With points at 1 and 2 V, 1.4 gives 0 and the tie at 1.5 gives 1.
    if (count > 1 && v < values[1])
        return v - values[0] < values[1] - v ? 0 : 1;
    // The values must ascend for the first hit to be the right one. With 1, 2 and 4 V, 2.1 gives
    // index 2 although 2 V is nearer, and 5 gives -1.
    for (int i = 0; i < count; ++i)
        if (values[i] >= v)
            return i;
    // A single point lies at v or below it: at it the point is found above, below it -1.
    return -1;
}

bool DisplacementData::AddVoltage(float v) { return Append(voltage, count, v); }
bool DisplacementData::SetThd(float value) { return SetNewest(thd, count, value); }
bool DisplacementData::SetDisplacement(float value) { return SetNewest(displacement, count, value); }
bool DisplacementData::SetMd2(float value) { return SetNewest(md2, count, value); }
bool DisplacementData::SetMd3(float value) { return SetNewest(md3, count, value); }
// The value lands at d2Count, not at the newest point: with 5 voltages and 3 harmonics it goes to
// index 3. Harmonics thus pair with voltages only when appended from the first point without a
// gap.
bool DisplacementData::AddD2(float value) { return Append(d2, d2Count, value); }
bool DisplacementData::AddD3(float value) { return Append(d3, d3Count, value); }

int DisplacementData::SetCursorAtVoltage(float v) {
    const int found = SweepCursorAtVoltage(voltage, count, v);
    if (found >= 0)
        cursor = found;
    return found;
}

// The limit is tested before the first write, so a refusal cannot leave the three arrays out of
// step.
bool DistortionTarviData::AddPoint(float set, float measured, float distortionPercent) {
    if (count < 0 || count >= kSweepMaxPoints)
        return false;
    setVoltage[count] = set;
    measuredVoltage[count] = measured;
    distortion[count] = distortionPercent;
    ++count;
    return true;
}

int DistortionTarviData::SetCursorAtVoltage(float v) {
    const int found = SweepCursorAtVoltage(setVoltage, count, v);
    if (found >= 0)
        cursor = found;
    return found;
}

bool LinearityTarviData::AddPoint(float excitationVolts, float responseVolts) {
    if (count < 0 || count >= kSweepMaxPoints)
        return false;
    excitation[count] = excitationVolts;
    response[count] = responseVolts;
    ++count;
    return true;
}

int LinearityTarviData::SetCursorAtVoltage(float v) {
    const int found = SweepCursorAtVoltage(excitation, count, v);
    if (found >= 0)
        cursor = found;
    return found;
}

bool SplDistLimitData::StorePoint(int index, float f, float levelDb, float thdPercent, float excitationDb) {
    if (index < 0 || index >= plannedCount || index >= kSweepMaxPoints)
        return false;
    frequency[index] = f;
    level[index] = levelDb;
    thd[index] = thdPercent;
    excitation[index] = excitationDb;
    // Storing index 4 with a count of 2 makes it 5, and slots 2 and 3 keep their old contents
    // until stored. Storing a lower index again does not shrink the count.
    if (count < index + 1)
        count = index + 1;
    return true;
}

int SplDistLimitData::SetCursorAtFrequency(float f) {
    for (int i = 0; i < count; ++i)
        if (frequency[i] >= f) {
            cursor = i;
            return i;
        }
    return cursor;
}

// The object is built on the first call and the same one is returned from then on, so a change
// through one caller is seen by the others.
DisplacementData& GetDisplacementData() {
    static DisplacementData record;
    return record;
}
DistortionTarviData& GetDistortionTarviData() {
    static DistortionTarviData record;
    return record;
}
LinearityTarviData& GetLinearityTarviData() {
    static LinearityTarviData record;
    return record;
}
SplDistLimitData& GetSplDistLimitData() {
    static SplDistLimitData record;
    return record;
}
std::vector<DistortionTarviData>& GetDistortionOverlays() {
    static std::vector<DistortionTarviData> overlays;
    return overlays;
}
std::vector<LinearityTarviData>& GetLinearityOverlays() {
    static std::vector<LinearityTarviData> overlays;
    return overlays;
}
std::vector<SplDistLimitData>& GetSplDistLimitOverlays() {
    static std::vector<SplDistLimitData> overlays;
    return overlays;
}
