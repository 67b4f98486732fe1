// core/RtaDocData.cpp — the document's record, overlay, sum and target-curve operations.
#include "core/RtaDocData.h"

#include "core/PirFile.h"
#include "core/SampleBuffers.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>

namespace {

// A record of zeros as the system hands out fresh pages: they are mapped as they are first
// written, so a new document does not clear 2 MB before its window can show.
float* NewZeroedRecord() {
    auto* samples = static_cast<float*>(std::calloc(kPirMaxSamples, sizeof(float)));
    if (!samples)
        throw std::bad_alloc();
    return samples;
}

}  // namespace

RtaDocData::RtaDocData()
    : LeftRecord(GetLeftRecordBuffer()),
      RightRecord(GetRightRecordBuffer()),
      Samples(NewZeroedRecord()),
      Params(*GetAnalyzerParams()),
      GenSettings(*GetGeneratorSettings()) {}

RtaDocData::~RtaDocData() {
    std::free(Samples);
    delete[] OverlaySamples;
}

void RtaDocData::ResetRecord(const PirHeader& header) {
    // A fresh zeroed record rather than clearing the old one in place (see NewZeroedRecord);
    // the views take the new one when the document updates them.
    float* fresh = NewZeroedRecord();
    std::free(Samples);
    Samples = fresh;
    Note.clear();
    Header = header;
}

bool RtaDocData::ReadRecord(std::istream& in) {
    PirFileContents contents;
    if (!ReadPirDocument(in, contents))
        return false;
    Header = contents.Header;
    std::copy(contents.Samples.begin(), contents.Samples.end(), Samples);
    Note = std::move(contents.Note);
    return true;
}

bool RtaDocData::WriteRecord(std::ostream& out) const {
    return WritePirFile(out, Header, Samples, Note);
}

void RtaDocData::ClearChannelRecords() {
    if (LeftRecord)
        std::fill_n(LeftRecord, kRecordHalfSamples, 0.0f);
    if (RightRecord)
        std::fill_n(RightRecord, kRecordHalfSamples, 0.0f);
    NewBlockFlag = 1;
}

bool RtaDocData::SumRecord(std::istream& in) {
    PirFileHeader fileHeader;
    in.read(reinterpret_cast<char*>(&fileHeader), sizeof fileHeader);
    if (in.gcount() != static_cast<std::streamsize>(sizeof fileHeader) ||
        std::memcmp(fileHeader.Magic, kPirMagic, sizeof kPirMagic) != 0) {
        ShowMessage("Error:This is not valid .pir file");
        return false;
    }
    if (fileHeader.Version == kPirOldVersion) {
        ShowMessage("Error: old .pir format\n save file in new format");
        return false;
    }
    if (fileHeader.Version > kPirVersion) {
        ShowMessage("Error: this .pir file was made with newer version of KELVO!");
        return false;
    }
    PirHeader header;
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    if (in.gcount() != static_cast<std::streamsize>(sizeof header) || header.NumSamples < 1 ||
        header.NumSamples > kPirMaxSamples) {
        ShowMessage("Error: This is not valid .pir file");
        return false;
    }
    if (header.InputDevice != Header.InputDevice) {
        ShowMessage("Error: Loaded PIR measured with different input device!");
        return false;
    }
    if (header.NumSamples != Header.NumSamples) {
        ShowMessage("Error: Loaded PIR has different length!");
        return false;
    }
    if (header.SampleRate != Header.SampleRate) {
        ShowMessage("Error: Loaded PIR measured with different sample rate!");
        return false;
    }
    if (header.Sensitivity != Header.Sensitivity) {
        ShowMessage("Error: Loaded PIR measured with different device sensitivity!");
        return false;
    }
    // The whole block first, so that a short or damaged file adds nothing.
    std::vector<float> added(static_cast<std::size_t>(header.NumSamples));
    in.read(reinterpret_cast<char*>(added.data()), static_cast<std::streamsize>(added.size() * sizeof(float)));
    if (in.gcount() != static_cast<std::streamsize>(added.size() * sizeof(float))) {
        ShowMessage("Error: Bad data read from .pir file");
        return false;
    }
    // The sum is the document's record from now on: it must keep the samples' bound too,
    // or summing the same file again and again would grow it past what a spectrum can take.
    for (int i = 0; i < header.NumSamples; ++i)
        added[static_cast<std::size_t>(i)] += Samples[i];
    if (!AllUsableSamples(added.data(), added.size())) {
        ShowMessage("Error: This is not valid .pir file");
        return false;
    }
    std::copy(added.begin(), added.end(), Samples);
    return true;
}

void RtaDocData::CopyRecordToOverlay() {
    DropOverlay();
    const int count = std::clamp(Header.NumSamples, 0, kPirMaxSamples);
    if (count < 1)
        return;
    OverlaySamples = new (std::nothrow) float[static_cast<std::size_t>(count)];
    if (!OverlaySamples)
        return;
    std::copy_n(Samples, count, OverlaySamples);
    OverlayHeader = Header;
}

void RtaDocData::DropOverlay() {
    delete[] OverlaySamples;
    OverlaySamples = nullptr;
}

bool RtaDocData::ReadOverlay(std::istream& in) {
    PirFileHeader fileHeader;
    PirHeader header;
    if (!ReadPirHeaders(in, fileHeader, header))
        return false;
    DropOverlay();
    auto* samples = new (std::nothrow) float[static_cast<std::size_t>(header.NumSamples)];
    if (!samples) {
        ShowMessage("Error: Can't alloc overlay buffer");
        return false;
    }
    if (!ReadPirSamples(in, fileHeader, samples, header.NumSamples)) {
        delete[] samples;
        return false;
    }
    // Nothing reads the overlay's cursor and marker today; kept inside the record all the
    // same, so that a later reader cannot index outside the overlay.
    NormaliseCursorAndMarker(header);
    OverlaySamples = samples;
    OverlayHeader = header;
    return true;
}

void RtaDocData::ShowOverlayInfo() const {
    if (!OverlaySamples) {
        ShowMessage("Overlay does not exist!", MessageKind::Information);
        return;
    }
    std::string text = "Overlay information\r\n";
    text += "Number of samples:" + std::to_string(OverlayHeader.NumSamples) + "\r\n";
    text += "Sampling rate:" + std::to_string(OverlayHeader.SampleRate) + " Hz\r\n";
    if (OverlayHeader.InputDevice == 1) {
        char number[64];
        const float milliVolts = OverlayHeader.Sensitivity * 1000.0f;
        const auto result = std::to_chars(number, number + sizeof number, static_cast<double>(milliVolts),
                                          std::chars_format::fixed, 2);
        text += "Mic. sensitivity:" + std::string(number, result.ptr) + " mV/Pa";
    }
    ShowMessage(text, MessageKind::Information);
}

void RtaDocData::AddTargetCurve(const std::vector<float>& freq, const std::vector<float>& mag,
                                TargetFrMagArray& target) {
    ::AddTargetCurve(freq, mag, target);
}

int RtaDocData::LoadTargetSpectrumTxt(const std::string& path, int showMessages) {
    auto spectrum = ReadTargetSpectrumTxt(path, showMessages != 0);
    if (!spectrum)
        return 0;
    TargetSpectra.push_back(std::move(spectrum));
    return 1;
}

void RtaDocData::DeleteAllTargetSpectra() {
    TargetSpectra.clear();
}

void RtaDocData::DeleteLastTargetSpectrum() {
    if (!TargetSpectra.empty())
        TargetSpectra.pop_back();
}
