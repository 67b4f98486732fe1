// core/PirFile.cpp — the .pir codec: bulk reads into temporaries, checks before anything is kept.
#include "core/PirFile.h"

#include "core/LevelLimits.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// Writes and reads .pir records on byte streams: a 20-byte file header, a 60-byte record header,
// the float samples, then the note. The reading steps must run in that order, because each one
// starts where the stream was left by the step before. ReadPirDocument chains them for a whole
// document, while the overlay reader calls ReadPirHeaders and ReadPirSamples itself. A refusing
// reader shows its own message and returns false, so callers add none; WritePirFile fails silently
// and leaves the message to its caller.
constexpr const char* kNotPirFile = "This is not valid .pir file";
constexpr const char* kNewerVersion = "Error: this .pir file was made with a newer version of KELVO!";
constexpr const char* kOldBadData = "Bad data read from .pir file";
constexpr const char* kBadHeader = "Error: This is not valid .pir file!";
constexpr const char* kBadData = "Error: Bad data read from .pir file";

// The note is read in pieces so that a length field larger than the file never
// allocates more than the file holds.
constexpr std::size_t kNoteChunk = 64 * 1024;

// A short read still leaves the bytes it got in the destination, so callers must discard the
// destination on false.
bool ReadExactly(std::istream& in, void* destination, std::size_t bytes) {
    in.read(static_cast<char*>(destination), static_cast<std::streamsize>(bytes));
    return static_cast<std::size_t>(in.gcount()) == bytes;
}

// Copies instead of casting the pointer, since the byte array carries no alignment for T. The
// caller keeps offset plus sizeof(T) within the array.
template <typename T>
T FieldAt(const unsigned char* bytes, int offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The upper bound equals the capacity of the document's Samples buffer, so an accepted record can
// be copied there without a further check.
bool ValidSampleCount(std::int32_t count) {
    return count >= 1 && count <= kPirMaxSamples;
}

}  // namespace

// Every time axis divides by the rate and every level in pascals by the sensitivity. Each
// writer stores a positive rate and a sensitivity from 1e-7 V/Pa to 10 V/Pa (the smallest
// and largest microphone settings; 1 for a line input), so a file with anything else has
// been damaged: a denormal sensitivity would still overflow to infinity in a division, a
// huge one in its shown value in mV/Pa.
bool IsUsablePirHeader(const PirHeader& header) {
    return ValidSampleCount(header.NumSamples) && UsableRecordRate(header.SampleRate) &&
           UsableSensitivity(header.Sensitivity);
}

PirHeader NewDocumentHeader(int sampleRate, bool useMic, float micSensMilliVoltsPerPascal) {
    PirHeader header{};
    header.SampleRate = sampleRate;
    header.SampleRateKHz = static_cast<float>(sampleRate) / 1000.0f;
    header.NumSamples = kPirNewDocumentSamples;
    header.InputDevice = useMic ? 1 : 0;
    // The setting is in mV/Pa but the header holds V/Pa: 5 mV/Pa is stored as 0.005.
    header.Sensitivity = useMic ? micSensMilliVoltsPerPascal / 1000.0f : 1.0f;
    header.RecordKind = kRecordImpulseResponse;
    header.MeasuredFlag = 0;
    header.NumAverages = 1;
    header.DualChFilter = 0;
    header.ExcitationType = 0;
    header.Level1 = 1e-5f;
    header.Level2 = 1e-5f;
    header.ExcitationVariant = 0;
    header.CursorPos = 0;
    header.MarkerPos = -1;
    return header;
}

bool WritePirFile(std::ostream& out, const PirHeader& header, const float* samples, const std::string& note) {
    // Checked before the first write, so a refused record leaves the stream untouched.
    if (!ValidSampleCount(header.NumSamples) || note.size() > std::numeric_limits<std::int32_t>::max())
        return false;
    // The empty braces zero the two reserved fields, which are written as they stand.
    PirFileHeader fileHeader{};
    std::memcpy(fileHeader.Magic, kPirMagic, sizeof fileHeader.Magic);
    fileHeader.Version = kPirVersion;
    fileHeader.NoteLength = static_cast<std::int32_t>(note.size());
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples),
              static_cast<std::streamsize>(header.NumSamples) * static_cast<std::streamsize>(sizeof(float)));
    if (!note.empty())
        out.write(note.data(), static_cast<std::streamsize>(note.size()));
    // A stream's error state persists, so this one test covers all the writes above. Bytes still
    // buffered can fail later, when the caller flushes or closes.
    return out.good();
}

// Both layouts are 60 bytes long but order their fields differently, so each field is fetched by
// its own offset. Bytes 20 to 27 and 52 to 59 of the old layout are not carried over.
PirHeader HeaderFromOldLayout(const unsigned char (&old)[60]) {
    PirHeader header{};
    header.SampleRateKHz = FieldAt<float>(old, 0);
    header.SampleRate = FieldAt<std::int32_t>(old, 4);
    header.NumSamples = FieldAt<std::int32_t>(old, 8);
    header.InputDevice = FieldAt<std::int32_t>(old, 12);
    header.Sensitivity = FieldAt<float>(old, 16);
    // The old layout kept the level as a percentage.
    header.Level1 = FieldAt<float>(old, 28) / 100.0f;
    // The old layout has a single level for both fields: a stored 50 gives 0.5 in each.
    header.Level2 = header.Level1;
    header.ExcitationType = FieldAt<std::int32_t>(old, 32);
    header.RecordKind = FieldAt<std::int32_t>(old, 36);
    header.MeasuredFlag = FieldAt<std::int32_t>(old, 40);
    header.NumAverages = FieldAt<std::int32_t>(old, 44);
    header.DualChFilter = FieldAt<std::int32_t>(old, 48);
    header.ExcitationVariant = 0;
    header.CursorPos = 0;
    header.MarkerPos = -1;
    return header;
}

bool ReadPirHeaders(std::istream& in, PirFileHeader& fileHeader, PirHeader& header) {
    // A short file header cannot hold the magic either.
    if (!ReadExactly(in, &fileHeader, sizeof fileHeader) ||
        std::memcmp(fileHeader.Magic, kPirMagic, sizeof kPirMagic) != 0) {
        ShowMessage(kNotPirFile);
        return false;
    }
    // Every version up to 257 other than 16 goes on to be read with the current layout.
    if (fileHeader.Version > kPirVersion) {
        ShowMessage(kNewerVersion);
        return false;
    }
    if (fileHeader.Version == kPirOldVersion) {
        unsigned char old[60];
        // The size test comes first, so the conversion never sees a partly filled array. As both
        // layouts take 60 bytes, the samples start at byte 80 either way.
        if (!ReadExactly(in, old, sizeof old) || !IsUsablePirHeader(HeaderFromOldLayout(old))) {
            ShowMessage(kNotPirFile);
            return false;
        }
        header = HeaderFromOldLayout(old);
        return true;
    }
    // Read into a local, so the caller's header is unchanged when the file is refused.
    PirHeader read;
    if (!ReadExactly(in, &read, sizeof read) || !IsUsablePirHeader(read)) {
        ShowMessage(kBadHeader);
        return false;
    }
    header = read;
    return true;
}

bool ReadPirSamples(std::istream& in, const PirFileHeader& fileHeader, float* samples, int count) {
    const bool oldLayout = fileHeader.Version == kPirOldVersion;
    // The range test must precede the cast: a negative count would turn into an enormous byte
    // size.
    if (count < 1 || count > kPirMaxSamples ||
        !ReadExactly(in, samples, static_cast<std::size_t>(count) * sizeof(float))) {
        ShowMessage(oldLayout ? kOldBadData : kBadData);
        return false;
    }
    // The samples are already in the caller's buffer at this point, so after a false return it may
    // hold unusable values and must be dropped.
    if (!AllUsableSamples(samples, static_cast<std::size_t>(count))) {
        ShowMessage(oldLayout ? kNotPirFile : kBadHeader);
        return false;
    }
    return true;
}

// Stops at the first unusable sample; an empty range passes. SumRecord also applies it to a
// finished sum before keeping it.
bool AllUsableSamples(const float* samples, std::size_t count) {
    return std::all_of(samples, samples + count, [](float x) { return UsableSample(x); });
}

void NormaliseCursorAndMarker(PirHeader& header) {
    if (header.CursorPos == header.MarkerPos)
        header.MarkerPos = -1;
    // Relies on NumSamples having been checked to be at least 1, so that index 0 exists. In a
    // record of 1000 samples, a cursor at 5000 goes to 0 and a marker at 1200 to -1.
    if (header.CursorPos < 0 || header.CursorPos >= header.NumSamples)
        header.CursorPos = 0;
    if (header.MarkerPos < 0 || header.MarkerPos >= header.NumSamples)
        header.MarkerPos = -1;
}

// Fills contents as it goes, so a failure midway leaves a new header beside incomplete samples or
// note. ReadRecord therefore passes a local and copies from it only on success.
bool ReadPirDocument(std::istream& in, PirFileContents& contents) {
    PirFileHeader fileHeader;
    if (!ReadPirHeaders(in, fileHeader, contents.Header))
        return false;
    const bool oldLayout = fileHeader.Version == kPirOldVersion;
    // A negative length would become a huge unsigned count in the loop below. The old layout's
    // field is not tested because it is never used.
    if (!oldLayout && fileHeader.NoteLength < 0) {
        ShowMessage(kBadHeader);
        return false;
    }
    // The header check has bounded NumSamples, so this allocates 2 MB at most.
    contents.Samples.resize(static_cast<std::size_t>(contents.Header.NumSamples));
    if (!ReadPirSamples(in, fileHeader, contents.Samples.data(), contents.Header.NumSamples))
        return false;
    contents.Note.clear();
    if (oldLayout)
        return true; // the old layout has no note
    NormaliseCursorAndMarker(contents.Header);

    auto remaining = static_cast<std::size_t>(fileHeader.NoteLength);
    while (remaining > 0) {
        // A note of 150,000 bytes arrives as 65,536, 65,536 and 18,928 bytes.
        const std::size_t chunk = std::min(remaining, kNoteChunk);
        const std::size_t start = contents.Note.size();
        contents.Note.resize(start + chunk);
        // data() is fetched after the resize, which may have moved the text; the start offset
        // stays valid.
        if (!ReadExactly(in, contents.Note.data() + start, chunk)) {
            ShowMessage(kBadData);
            return false;
        }
        remaining -= chunk;
    }
    return true;
}
