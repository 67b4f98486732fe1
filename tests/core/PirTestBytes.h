// tests/core/PirTestBytes.h — golden .pir bytes, field patches at the layout's offsets, and document snapshots.
#pragma once

#include "core/PirHeader.h"
#include "core/RtaDocData.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Offsets within a file: the 20-byte file header, then the 60-byte record header.
namespace pirat {
inline constexpr std::size_t Version = 4;
inline constexpr std::size_t NoteLength = 8;
inline constexpr std::size_t SampleRate = 20 + 4;
inline constexpr std::size_t NumSamples = 20 + 8;
inline constexpr std::size_t InputDevice = 20 + 12;
inline constexpr std::size_t Sensitivity = 20 + 16;
inline constexpr std::size_t CursorPos = 20 + 52;
inline constexpr std::size_t MarkerPos = 20 + 56;
inline constexpr std::size_t FirstSample = 80;
}  // namespace pirat

// The document-format fixtures live with core's tests; the document's window tests of
// other folders read the same files.
inline std::string PirFixture(const char* name) {
    return ReadWholeFile(std::filesystem::path(KELVO_TESTS_DIR) / "core" / "fixtures" / name);
}

inline void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

inline void PutFloat(std::string& bytes, std::size_t offset, float value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

inline std::string Patched(std::string bytes, std::size_t offset, std::int32_t value) {
    PutInt32(bytes, offset, value);
    return bytes;
}

inline std::string Truncated(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, length);
}

inline std::istringstream AsStream(const std::string& bytes) {
    return std::istringstream(bytes, std::ios::in | std::ios::binary);
}

// Everything a refused file must leave alone, compared bit for bit.
struct DocSnapshot {
    explicit DocSnapshot(const RtaDocData& doc)
        : header(doc.Header),
          samples(doc.Samples, doc.Samples + kPirMaxSamples),
          note(doc.Note),
          hasOverlay(doc.OverlaySamples != nullptr),
          overlayHeader(doc.OverlayHeader) {
        if (hasOverlay)
            overlay.assign(doc.OverlaySamples, doc.OverlaySamples + doc.OverlayHeader.NumSamples);
    }
    bool SameAs(const RtaDocData& doc) const {
        const bool overlaySame =
            hasOverlay == (doc.OverlaySamples != nullptr) &&
            std::memcmp(&overlayHeader, &doc.OverlayHeader, sizeof overlayHeader) == 0 &&
            (!hasOverlay || std::memcmp(overlay.data(), doc.OverlaySamples, overlay.size() * sizeof(float)) == 0);
        return std::memcmp(&header, &doc.Header, sizeof header) == 0 &&
               std::memcmp(samples.data(), doc.Samples, samples.size() * sizeof(float)) == 0 &&
               note == doc.Note && overlaySame;
    }
    bool SamplesSameAs(const RtaDocData& doc) const {
        return std::memcmp(samples.data(), doc.Samples, samples.size() * sizeof(float)) == 0;
    }

    PirHeader header;
    std::vector<float> samples;
    std::string note;
    bool hasOverlay;
    PirHeader overlayHeader;
    std::vector<float> overlay;
};

// A document with something in every place a reader could touch: a 4-sample record with
// marker, variant and note, a pattern over the whole sample buffer and an overlay.
inline void FillWithPreviousState(RtaDocData& doc) {
    for (int i = 0; i < kPirMaxSamples; ++i)
        doc.Samples[i] = 0.5f + static_cast<float>(i % 97) * 0.01f;
    doc.Header = NewDocumentHeader(44100, true, 12.0f);
    doc.Header.NumSamples = 4;
    doc.Header.ExcitationVariant = 5;
    doc.Header.CursorPos = 1;
    doc.Header.MarkerPos = 2;
    doc.Note = "previous note";
    doc.CopyRecordToOverlay();
}
