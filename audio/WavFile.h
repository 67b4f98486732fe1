// audio/WavFile.h — WAV files: the reader/writer of the document's imports and exports
// (CWavFile), the chunk writer of the generator signal save (CMmioWaveFile) with its
// wave-format makers, and the interleaved sample block that feeds it (WaveSampleBuffer).
#pragma once

#include "audio/WaveFormatTags.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>


// The wave format record with the extensible tail. Plain formats use the first 18 bytes
// (16 without the extra-size field); the extensible form is 40 bytes on file.
struct WaveFormat {
    std::uint16_t FormatTag = kWaveFormatPcm;
    std::uint16_t Channels = 2;
    std::uint32_t SampleRate = 44100;
    std::uint32_t ByteRate = 176400;
    std::uint16_t BlockAlign = 4;
    std::uint16_t BitsPerSample = 16;
    std::uint16_t ExtraSize = 0;
    std::uint16_t ValidBits = 0;
    std::uint32_t ChannelMask = 0;
    std::uint8_t SubFormat[16] = {};
};

inline constexpr std::size_t kWaveFormatBytes = 40;
// Little-endian image of the record (all 40 bytes) and back.
void PackWaveFormat(const WaveFormat& format, std::uint8_t out[kWaveFormatBytes]);
WaveFormat UnpackWaveFormat(const std::uint8_t in[kWaveFormatBytes]);

// Subformat GUIDs of the extensible form, in file byte order.
extern const std::uint8_t kSubFormatPcm[16];
extern const std::uint8_t kSubFormatIeeeFloat[16];

// Four-character code of `text` padded with blanks, first character in the low byte.
std::uint32_t MakeFourCC(const char* text);

// Result codes of CWavFile.
inline constexpr int kWavOk = 0;
inline constexpr int kWavFileError = 3;  // open, read, write, seek, or unreadable content
inline constexpr int kWavInvalid = 4;    // invalid argument or wrong mode

// Message texts shown while a format is read.
inline constexpr const char* kWavOnlyPcmFloat = "Only PCM and IEEE_FLOAT .wav format supported!";
inline constexpr const char* kWavOnlySampleSizes = "Only 8, 16, 24 or 32 bit sample size supported!";
inline constexpr const char* kWavNoDataTag = "Error: Can't find the data tag!";

// WAV reader and writer over the C file functions. Writing: 8/16-bit PCM or 32-bit float,
// one or two channels, a fixed 46-byte header. Reading: 8, 16, 24, 32-bit PCM and 32-bit
// float, also in the extensible form, any number of channels.
class CWavFile {
public:
    enum Mode { kClosed = 0, kWriting = 1, kReading = 2 };

    CWavFile();
    ~CWavFile();
    CWavFile(const CWavFile&) = delete;
    CWavFile& operator=(const CWavFile&) = delete;

    int OpenFile(const std::string& path, int mode);
    int CreatePcm(const std::string& path, int sampleRate, int bits, int channels);
    int CreateFloat(const std::string& path, int sampleRate, int channels);
    int OpenRead(const std::string& path);
    // The same as OpenRead on a file image held in memory (the bytes are copied).
    int OpenReadBuffer(const void* bytes, std::size_t size);

    int SeekFrame(std::int64_t frame);
    int ReadSample(float& x);
    int ReadStereoSample(float& left, float& right);
    int ReadSampleInt16(std::int16_t& x);
    int ReadStereoSampleInt16(std::int16_t& left, std::int16_t& right);
    // Reads `frames` frames from the current position in blocks and keeps sample `channel`
    // of each; what ReadSample would give for that channel, frame by frame.
    int ReadChannel(float* out, std::int64_t frames, int channel);

    int WriteSample(int value);
    int WriteStereoSample(int left, int right);
    int WriteFloat(float x);
    int WriteStereoFloat(float left, float right);

    int Finish();
    int CloseFile();

    // Small operations on the open file.
    int WriteBytes(const void* bytes, std::size_t count);
    int ReadBytes(void* bytes, std::size_t count);
    int WriteAt(std::int64_t position, const void* bytes, std::size_t count);
    int Seek(std::int64_t position);
    std::int64_t Tell() const;
    bool MatchBytes(const char* expected, std::size_t count);  // reads count bytes and compares
    std::uint32_t FindChunk(const char* id);  // size of the chunk, positioned at its data; 0 if absent

    int GetSampleRate() const { return static_cast<int>(format_.SampleRate); }
    std::int64_t GetFrameCount() const { return frames_; }
    int GetBitsPerSample() const { return format_.BitsPerSample; }
    int GetChannels() const { return format_.Channels; }
    const WaveFormat& Format() const { return format_; }
    int GetMode() const { return mode_; }
    bool IsFloat() const;
    int CheckFormat();  // 1 accepted, 0 refused (shows the refusal)

    // Why the last operation failed, in words; empty after a success.
    const std::string& ErrorText() const { return error_; }

private:
    int Fail(int code, const std::string& text);
    int OpenReadStream();
    int StartWrite(const std::string& path, const WaveFormat& format);
    int WriteSampleBytes(const void* bytes, std::size_t count);
    int ReadOneSample(float& x);

    char riffId_[4] = {'R', 'I', 'F', 'F'};
    std::uint32_t riffSize_ = 0;
    int mode_ = kClosed;
    std::FILE* file_ = nullptr;
    std::uint32_t fmtSize_ = 0;
    WaveFormat format_;
    std::uint32_t dataSize_ = 0;
    std::int64_t dataHeaderPos_ = 0;
    std::int64_t frames_ = 0;

    std::string path_;
    std::vector<std::uint8_t> memoryImage_;
    std::string error_;
};

// Wave formats for CMmioWaveFile.
WaveFormat MakePcmWaveFormat(int channels, int sampleRate, int bytesPerSample);
WaveFormat MakeFloatWaveFormat(int channels, int sampleRate);
WaveFormat MakeExtensiblePcmWaveFormat(int channels, int sampleRate, int bytesPerSample,
                                       std::uint32_t channelMask);
WaveFormat MakeExtensibleFloatWaveFormat(int channels, int sampleRate, std::uint32_t channelMask);
// 40 bytes for the extensible tag, 18 for any other (the tail is left empty).
WaveFormat CopyWaveFormat(const WaveFormat& format);

// Result codes of CMmioWaveFile, the values of the COM convention it keeps.
inline constexpr std::int32_t kMmioOk = 0;
inline constexpr std::int32_t kMmioFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kMmioInvalidArg = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t kMmioNotInitialized = static_cast<std::int32_t>(0x800401F0u);

// Chunked WAV file: 'fmt ', 'fact' and 'data' inside the RIFF form "WAVE"; writing
// buffers the data and completes the chunk sizes on Close.
class CMmioWaveFile {
public:
    enum Mode { kRead = 1, kWrite = 2 };

    CMmioWaveFile() = default;
    ~CMmioWaveFile();
    CMmioWaveFile(const CMmioWaveFile&) = delete;
    CMmioWaveFile& operator=(const CMmioWaveFile&) = delete;

    std::int32_t Open(const std::string& path, const WaveFormat* format, int mode);
    std::int32_t Write(const void* bytes, std::uint32_t count, std::uint32_t* written);
    std::int32_t Read(void* bytes, std::uint32_t count, std::uint32_t* read);
    std::int32_t SetPosition(std::uint32_t offset);  // byte offset within the data chunk
    std::int32_t ResetFile();                        // back to the start of the data
    std::int32_t Close();

    const WaveFormat& Format() const { return format_; }
    std::uint32_t DataSize() const { return dataSize_; }
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::int32_t ReadFormat();
    std::int32_t WriteFormat(const WaveFormat& format);
    std::int32_t FlushBuffer();
    void Abandon();

    std::FILE* file_ = nullptr;
    int mode_ = 0;
    WaveFormat format_;
    std::uint32_t fmtChunkSize_ = 0;
    std::int64_t factPos_ = 0;
    std::int64_t dataOffset_ = 0;  // first data byte
    std::uint32_t dataSize_ = 0;
    std::uint32_t readPos_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t buffered_ = 0;
};

// Interleaved samples of one block; sample index = frame × channels + channel.
// Format codes: 1 8-bit unsigned, 2 16-bit, 3 24-bit packed, 4 32-bit, 5 32-bit float.
class WaveSampleBuffer {
public:
    void Allocate(std::size_t bytes);
    void Attach(std::uint8_t* buffer, std::size_t bytes);  // caller keeps ownership
    void SetLayout(int frames, int channels, int sampleRate, int formatCode);
    void SetSample(float x, int frame, int channel);
    float GetSample(int frame, int channel) const;

    std::uint8_t* Data() { return data_; }
    std::size_t SizeBytes() const { return size_; }
    int Frames() const { return frames_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    int FormatCode() const { return formatCode_; }
    static int BytesPerSample(int formatCode);  // 0 for an unknown code

private:
    std::uint8_t* Locate(int frame, int channel) const;

    std::vector<std::uint8_t> owned_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int frames_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    int formatCode_ = 0;
};
