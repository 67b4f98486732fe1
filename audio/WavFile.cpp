// audio/WavFile.cpp
#include "audio/WavFile.h"

#include "audio/SampleConvert.h"
#include "platform/UserMessages.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace {

// Reads and writes RIFF/WAVE files and holds raw sample buffers. CWavFile moves single samples or
// whole channels: opening for reading locates the format and data chunks and checks them, while
// writing puts down a header with zero sizes that Finish and CloseFile fill in. CMmioWaveFile
// moves plain bytes, buffers its writes and completes its header in Close. WaveSampleBuffer
// converts between floats and samples in memory. Both file classes share the little-endian helpers
// and the 40-byte format image, of which they write only the leading part a format needs.
void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    // The lowest byte goes first whatever the machine's own order: 0x12345678 is stored as 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}
std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t GetU32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
    // would be shifted into the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// A negative position is refused here, so an offset computed from a failed position query ends as
// a failed seek.
bool SeekTo(std::FILE* f, std::int64_t position)
{
    return position >= 0 && fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
}

// Measures by seeking to the end and then returns to where the caller was, so it can be used in
// the middle of parsing. Gives -1 when a step fails.
std::int64_t FileLength(std::FILE* f)
{
    const off_t here = ftello(f);
    if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(f);
    if (fseeko(f, here, SEEK_SET) != 0) return -1;
    return end;
}

// A chunk header: id and size.
bool WriteChunkHeader(std::FILE* f, const char* id, std::uint32_t size)
{
    // Only the first four characters of the id are used, and it must have that many. The size may
    // be a placeholder that is overwritten once the chunk's length is known.
    std::uint8_t header[8];
    std::memcpy(header, id, 4);
    PutU32(header + 4, size);
    return std::fwrite(header, 1, 8, f) == 8;
}

// The largest RIFF size a 32-bit field holds.
constexpr std::uint64_t kMaxRiffSize = 0xFFFFFFFFu;

}  // namespace

// These arrays are copied into SubFormat by the extensible format makers and compared over all 16
// bytes when a file is read. They differ only in their first byte, so that byte alone separates
// integer from float samples.
const std::uint8_t kSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const std::uint8_t kSubFormatIeeeFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Writes field by field at fixed offsets, so neither struct padding nor the machine's byte order
// reaches the file. The layout is made to be cut: the first 16 bytes are the plain PCM record, 18
// include the extra size, and all 40 include the extensible tail.
void PackWaveFormat(const WaveFormat& f, std::uint8_t out[kWaveFormatBytes])
{
    PutU16(out + 0, f.FormatTag);
    PutU16(out + 2, f.Channels);
    PutU32(out + 4, f.SampleRate);
    PutU32(out + 8, f.ByteRate);
    PutU16(out + 12, f.BlockAlign);
    PutU16(out + 14, f.BitsPerSample);
    PutU16(out + 16, f.ExtraSize);
    PutU16(out + 18, f.ValidBits);
    PutU32(out + 20, f.ChannelMask);
    std::memcpy(out + 24, f.SubFormat, 16);
}

// Reads all 40 bytes whatever the format tag, so a caller holding a shorter record must zero the
// rest of the image first, as both readers in this file do.
WaveFormat UnpackWaveFormat(const std::uint8_t in[kWaveFormatBytes])
{
    WaveFormat f;
    f.FormatTag = GetU16(in + 0);
    f.Channels = GetU16(in + 2);
    f.SampleRate = GetU32(in + 4);
    f.ByteRate = GetU32(in + 8);
    f.BlockAlign = GetU16(in + 12);
    f.BitsPerSample = GetU16(in + 14);
    f.ExtraSize = GetU16(in + 16);
    f.ValidBits = GetU16(in + 18);
    f.ChannelMask = GetU32(in + 20);
    std::memcpy(f.SubFormat, in + 24, 16);
    return f;
}

// Short names are padded with spaces and longer ones cut at four characters; null gives four
// spaces. The first character lands in the lowest byte: "fmt" becomes 0x20746D66.
std::uint32_t MakeFourCC(const char* text)
{
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text && text[i]; ++i) c[i] = text[i];
    // Going through unsigned char keeps a character above 127 from being sign-extended over the
    // other bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])) << 24);
}

// ---------------------------------------------------------------------------------------
// CWavFile

CWavFile::CWavFile()
{
    format_ = WaveFormat{};  // PCM, 2 channels, 44100 Hz, 16 bits, block align 4
}

// Closing here writes the RIFF size, but the data chunk's size is filled in only by Finish, so a
// writer calls Finish before the object goes. A failure at this point reaches nobody.
CWavFile::~CWavFile() { CloseFile(); }

// Keeps the text for later and passes the code through, so a failing method can record and return
// in one statement.
int CWavFile::Fail(int code, const std::string& text)
{
    error_ = text;
    return code;
}

// Opens the file and deals with the first 8 bytes only: a writer puts down the RIFF header with
// size 0, a reader checks the id and keeps the size. Any file already open is closed first, even
// when the new arguments are then refused.
int CWavFile::OpenFile(const std::string& path, int mode)
{
    CloseFile();
    error_.clear();
    if (mode != kWriting && mode != kReading) return Fail(kWavInvalid, "Invalid open mode");
    if (path.empty()) return Fail(kWavInvalid, "No file name");
    file_ = std::fopen(path.c_str(), mode == kWriting ? "wb" : "rb");
    if (!file_) return Fail(kWavFileError, "Can't open " + path);
    path_ = path;
    mode_ = mode;
    if (mode == kWriting) {
        riffSize_ = 0;
        if (!WriteChunkHeader(file_, "RIFF", 0)) {
            // Closed directly instead of through CloseFile, which would try to rewrite the header
            // of a file that is about to be removed.
            std::fclose(file_);
            file_ = nullptr;
            mode_ = kClosed;
            std::remove(path.c_str());
            return Fail(kWavFileError, "Can't write to " + path);
        }
        return kWavOk;
    }
    std::uint8_t header[8];
    if (std::fread(header, 1, 8, file_) != 8 || std::memcmp(header, "RIFF", 4) != 0) {
        CloseFile();
        return Fail(kWavFileError, "Not a RIFF file");
    }
    riffSize_ = GetU32(header + 4);
    return kWavOk;
}

int CWavFile::OpenRead(const std::string& path)
{
    if (path.empty()) return Fail(kWavInvalid, "No file name");
    const int opened = OpenFile(path, kReading);
    if (opened != kWavOk) return opened;
    return OpenReadStream();
}

// Reads a WAV image in memory through the same stream calls as a file on disk. The bytes are
// copied, so the caller may free its own as soon as this returns.
int CWavFile::OpenReadBuffer(const void* bytes, std::size_t size)
{
    CloseFile();
    error_.clear();
    if (!bytes) return Fail(kWavInvalid, "No data");
    // 12 bytes are the RIFF id, the size and the WAVE id, the least that can be parsed.
    if (size < 12) return Fail(kWavFileError, "Not a RIFF file");
    memoryImage_.assign(static_cast<const std::uint8_t*>(bytes),
                        static_cast<const std::uint8_t*>(bytes) + size);
    // The stream reads straight from memoryImage_, which must therefore stay unchanged until the
    // stream is closed.
    file_ = fmemopen(memoryImage_.data(), memoryImage_.size(), "rb");
    if (!file_) {
        memoryImage_.clear();
        return Fail(kWavFileError, "Can't open the data");
    }
    mode_ = kReading;
    std::uint8_t header[8];
    if (std::fread(header, 1, 8, file_) != 8 || std::memcmp(header, "RIFF", 4) != 0) {
        CloseFile();
        return Fail(kWavFileError, "Not a RIFF file");
    }
    riffSize_ = GetU32(header + 4);
    return OpenReadStream();
}

// Continues right after the 8-byte RIFF header, which both open methods have read. It fills the
// format, the data position and the frame count; any refusal closes the file, so a failed open
// leaves nothing to read from.
int CWavFile::OpenReadStream()
{
    // Closes first and records the text afterwards, since a failing close would put its own text
    // in error_.
    auto refuse = [this](const std::string& text) {
        CloseFile();
        return Fail(kWavFileError, text);
    };
    if (!MatchBytes("WAVE", 4)) return refuse("Not a WAVE file");

    const std::uint32_t fmtSize = FindChunk("fmt ");
    if (fmtSize != 16 && fmtSize != 18 && fmtSize != 40)
        return refuse(fmtSize == 0 ? "No format chunk" : "Unsupported format chunk size");
    // Zeroed beforehand because a 16- or 18-byte chunk fills only the front of the image, while
    // unpacking reads all 40 bytes.
    std::uint8_t image[kWaveFormatBytes] = {};
    if (ReadBytes(image, fmtSize) != kWavOk) return refuse("The format chunk is cut short");
    format_ = UnpackWaveFormat(image);
    fmtSize_ = fmtSize;
    if (fmtSize != 40) {
        // Without the extensible tail the extra fields are absent, whatever the record says.
        format_.ExtraSize = 0;
        format_.ValidBits = 0;
        format_.ChannelMask = 0;
        std::memset(format_.SubFormat, 0, sizeof format_.SubFormat);
    }

    if (!CheckFormat()) {
        // Copied because refuse takes its text by reference and closes the file before using it;
        // error_ itself could change under it.
        const std::string text = error_;
        return refuse(text);
    }
    if (format_.Channels == 0) return refuse("The file has no channels");
    const std::uint32_t bytesPerSample = format_.BitsPerSample / 8u;
    // Frame size is worked out from the channels and bits, which the reading code relies on, and
    // the header's own alignment and byte rate are then brought into line with it. Stereo 16-bit
    // at 44100 Hz gives 4 bytes a frame and 176400 bytes a second.
    const std::uint32_t frameBytes = bytesPerSample * format_.Channels;
    // BlockAlign has 16 bits: with 32-bit samples, 16383 channels make 65532 bytes and pass, 16384
    // make 65536 and are refused.
    if (frameBytes > 0xFFFF) return refuse("Too many channels");
    if (format_.BlockAlign != frameBytes) format_.BlockAlign = static_cast<std::uint16_t>(frameBytes);
    const std::uint64_t byteRate = static_cast<std::uint64_t>(frameBytes) * format_.SampleRate;
    // The product is formed in 64 bits and capped, so an extreme sample rate can't wrap to a small
    // byte rate.
    if (format_.ByteRate != byteRate) format_.ByteRate = static_cast<std::uint32_t>(std::min<std::uint64_t>(byteRate, 0xFFFFFFFFu));

    // A missing data chunk and an empty one both come back as 0 and are refused alike.
    dataSize_ = FindChunk("data");
    if (dataSize_ == 0) {
        ShowMessage(kWavNoDataTag);
        return refuse(kWavNoDataTag);
    }
    const std::int64_t dataStart = Tell();
    // FindChunk leaves the stream at the first sample byte, so the chunk's id lies 8 bytes back.
    // The member holds the id's position for readers and writers alike.
    dataHeaderPos_ = dataStart - 8;
    // A partial frame at the end is dropped: 1002 bytes at 4 bytes a frame give 250 frames.
    frames_ = dataSize_ / frameBytes;
    // A header may promise more than the file holds (a recording cut short): only the
    // frames that are there can be read.
    const std::int64_t length = FileLength(file_);
    if (length < 0) return refuse("Can't read the file");
    // Example: data starting at byte 44 of a 444-byte file leaves 400 bytes, so 100 frames of 4
    // bytes, whatever the header promised.
    const std::int64_t present = std::max<std::int64_t>(0, length - dataStart) / frameBytes;
    frames_ = std::min(frames_, present);
    error_.clear();
    return kWavOk;
}

// Extensible files carry their real sample type in SubFormat, so the tag alone does not settle it.
bool CWavFile::IsFloat() const
{
    return format_.FormatTag == kWaveFormatIeeeFloat ||
           (format_.FormatTag == kWaveFormatExtensible &&
            std::memcmp(format_.SubFormat, kSubFormatIeeeFloat, 16) == 0);
}

// Returns 1 for a format the sample readers can convert, else 0. A refusal is both shown to the
// user and left in error_ for the caller to pass on.
int CWavFile::CheckFormat()
{
    const bool extensiblePcm = format_.FormatTag == kWaveFormatExtensible &&
                               std::memcmp(format_.SubFormat, kSubFormatPcm, 16) == 0;
    const bool isFloat = IsFloat();
    if (format_.FormatTag != kWaveFormatPcm && !isFloat && !extensiblePcm) {
        ShowMessage(kWavOnlyPcmFloat);
        error_ = kWavOnlyPcmFloat;
        return 0;
    }
    const int bits = format_.BitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        ShowMessage(kWavOnlySampleSizes);
        error_ = kWavOnlySampleSizes;
        return 0;
    }
    // Floats come in 32 bits only; reading other sizes as integers would give noise.
    if (isFloat && bits != 32) {
        ShowMessage(kWavOnlyPcmFloat);
        error_ = kWavOnlyPcmFloat;
        return 0;
    }
    return 1;
}

// Places the stream on the first channel of a frame, so that the next sample read belongs to
// channel 0. The position one past the last frame is refused too.
int CWavFile::SeekFrame(std::int64_t frame)
{
    if (mode_ != kReading) return Fail(kWavInvalid, "The file is not open for reading");
    if (frame < 0 || frame >= frames_) return Fail(kWavInvalid, "Frame out of range");
    // With the data header at byte 36, frame 10 of a stereo 16-bit file lies at 36 + 8 + 10 * 2 *
    // 2 = 84.
    const std::int64_t position =
        dataHeaderPos_ + 8 + frame * format_.Channels * (format_.BitsPerSample / 8);
    return Seek(position);
}

// Does the reading and scaling without looking at the mode, so it must be reached through a caller
// that has checked it. The stream moves on by one sample of one channel.
int CWavFile::ReadOneSample(float& x)
{
    std::uint8_t b[4];
    const int bytes = format_.BitsPerSample / 8;
    if (std::fread(b, 1, static_cast<std::size_t>(bytes), file_) != static_cast<std::size_t>(bytes))
        return Fail(kWavFileError, "Can't read the file");
    switch (format_.BitsPerSample) {
    case 8: x = static_cast<float>(b[0] / 256.0 - 0.5); break;
    case 16: x = static_cast<float>(sample::GetS16(b) * (1.0 / 32768.0)); break;
    case 24: x = static_cast<float>(sample::GetUpper24(b) / 2147483392.0); break;
    case 32:
        x = IsFloat() ? sample::GetF32(b) : static_cast<float>(sample::GetS32(b) * sample::kInvTwo31);
        break;
    default: return Fail(kWavInvalid, "Unsupported sample size");
    }
    return kWavOk;
}

// Samples come in file order, channel after channel within a frame; the caller keeps track of
// which channel is next.
int CWavFile::ReadSample(float& x)
{
    if (mode_ != kReading) return Fail(kWavInvalid, "The file is not open for reading");
    const int bits = format_.BitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail(kWavInvalid, "Unsupported sample size");
    return ReadOneSample(x);
}

int CWavFile::ReadStereoSample(float& left, float& right)
{
    if (format_.Channels != 2) return Fail(kWavInvalid, "Not a two-channel file");
    const int first = ReadSample(left);
    if (first != kWavOk) return first;
    // The first read has just checked mode and sample size, and neither can have changed, so the
    // right sample skips those checks. If it fails, left has already been replaced.
    return ReadOneSample(right);
}

// Gives 16-bit values without passing through floats. Files with 24 or 32 bits are refused, not
// reduced, and nothing is consumed from them.
int CWavFile::ReadSampleInt16(std::int16_t& x)
{
    if (mode_ != kReading) return Fail(kWavInvalid, "The file is not open for reading");
    std::uint8_t b[2];
    if (format_.BitsPerSample == 8) {
        if (std::fread(b, 1, 1, file_) != 1) return Fail(kWavFileError, "Can't read the file");
        // Eight-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        x = static_cast<std::int16_t>((b[0] - 128) * 256);
        return kWavOk;
    }
    if (format_.BitsPerSample == 16) {
        if (std::fread(b, 1, 2, file_) != 2) return Fail(kWavFileError, "Can't read the file");
        x = sample::GetS16(b);
        return kWavOk;
    }
    return Fail(kWavInvalid, "Unsupported sample size");
}

int CWavFile::ReadStereoSampleInt16(std::int16_t& left, std::int16_t& right)
{
    if (format_.Channels != 2) return Fail(kWavInvalid, "Not a two-channel file");
    const int first = ReadSampleInt16(left);
    if (first != kWavOk) return first;
    return ReadSampleInt16(right);
}

// Takes one channel out of interleaved frames, beginning at the current position and not at the
// start of the data. The stream passes over all channels, so reading another channel of the same
// stretch needs a SeekFrame first. The position should be on a frame boundary, or channels are
// mixed up.
int CWavFile::ReadChannel(float* out, std::int64_t frames, int channel)
{
    if (mode_ != kReading) return Fail(kWavInvalid, "The file is not open for reading");
    // A null output is accepted only together with zero frames.
    if ((!out && frames > 0) || frames < 0 || channel < 0 || channel >= format_.Channels)
        return Fail(kWavInvalid, "Invalid argument");
    const int bytesPerSample = format_.BitsPerSample / 8;
    const std::size_t frameBytes = static_cast<std::size_t>(bytesPerSample) * format_.Channels;
    const bool isFloat = IsFloat();
    // Blocks of about 64 KiB, at least one frame, whatever the channel count.
    const std::int64_t blockFrames = std::max<std::int64_t>(1, 65536 / static_cast<std::int64_t>(frameBytes));
    // Sized to the request when that is below one block: 100 stereo 16-bit frames take 400 bytes
    // and not 64 KiB. Zero frames still get room for one, though the loop then does not run.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(blockFrames, std::max<std::int64_t>(frames, 1))) * frameBytes);
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t n = std::min(blockFrames, frames - done);
        const std::size_t want = static_cast<std::size_t>(n) * frameBytes;
        // A short block fails the whole call, but samples of the blocks before it are already in
        // out. Callers that stay within the file's frame count do not meet this at the end of the
        // data.
        if (std::fread(block.data(), 1, want, file_) != want) return Fail(kWavFileError, "Can't read the file");
        for (std::int64_t i = 0; i < n; ++i) {
            // Skips i whole frames and then the samples of the lower channels. For channel 1 of
            // stereo 16-bit data, frame 3 is at byte 3 * 4 + 2 = 14.
            const std::uint8_t* p = block.data() + static_cast<std::size_t>(i) * frameBytes +
                                    static_cast<std::size_t>(channel) * bytesPerSample;
            float x = 0;
            switch (bytesPerSample) {
            case 1: x = static_cast<float>(p[0] / 256.0 - 0.5); break;
            case 2: x = static_cast<float>(sample::GetS16(p) * (1.0 / 32768.0)); break;
            case 3: x = static_cast<float>(sample::GetUpper24(p) / 2147483392.0); break;
            default: x = isFloat ? sample::GetF32(p) : static_cast<float>(sample::GetS32(p) * sample::kInvTwo31);
            }
            out[done + i] = x;
        }
        done += n;
    }
    return kWavOk;
}

// Creates the file and writes everything up to the first sample, with the sizes still 0. The
// format is taken over before the file is opened, so it is replaced even when the open fails.
int CWavFile::StartWrite(const std::string& path, const WaveFormat& format)
{
    format_ = format;
    fmtSize_ = 18;
    const int opened = OpenFile(path, kWriting);
    if (opened != kWavOk) return opened;
    std::uint8_t image[kWaveFormatBytes];
    PackWaveFormat(format_, image);
    dataSize_ = 0;
    frames_ = 0;
    // OpenFile has written the 8 RIFF bytes. WAVE ends at 12 and the format chunk at 12 + 8 + 18 =
    // 38, where the data header goes; samples begin at 46.
    bool ok = std::fwrite("WAVE", 1, 4, file_) == 4 && WriteChunkHeader(file_, "fmt ", 18) &&
              std::fwrite(image, 1, 18, file_) == 18;
    if (ok) {
        // Taken before the data header is written, because Finish needs the header's own position
        // to reach the size field at offset 4.
        dataHeaderPos_ = Tell();
        ok = dataHeaderPos_ >= 0 && WriteChunkHeader(file_, "data", 0);
    }
    if (!ok) {
        // Not CloseFile, which would patch the header of a file being thrown away.
        std::fclose(file_);
        file_ = nullptr;
        mode_ = kClosed;
        std::remove(path.c_str());
        return Fail(kWavFileError, "Can't write to " + path);
    }
    // What follows the RIFF id and size so far: WAVE, the format header and body, and the data
    // header. That is 38, or the 46 bytes written less the first 8.
    riffSize_ = 4 + 8 + 18 + 8;
    return kWavOk;
}

// Arguments are checked before StartWrite is reached, so a refused format leaves a file that is
// already open untouched.
int CWavFile::CreatePcm(const std::string& path, int sampleRate, int bits, int channels)
{
    error_.clear();
    if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2) || sampleRate <= 0)
        return Fail(kWavInvalid, "Unsupported format");
    WaveFormat f;
    f.FormatTag = kWaveFormatPcm;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SampleRate = static_cast<std::uint32_t>(sampleRate);
    f.BitsPerSample = static_cast<std::uint16_t>(bits);
    // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame.
    f.BlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.ByteRate = f.SampleRate * f.BlockAlign;
    f.ExtraSize = 0;
    return StartWrite(path, f);
}

int CWavFile::CreateFloat(const std::string& path, int sampleRate, int channels)
{
    error_.clear();
    if ((channels != 1 && channels != 2) || sampleRate <= 0) return Fail(kWavInvalid, "Unsupported format");
    WaveFormat f;
    f.FormatTag = kWaveFormatIeeeFloat;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SampleRate = static_cast<std::uint32_t>(sampleRate);
    f.BitsPerSample = 32;
    f.BlockAlign = static_cast<std::uint16_t>(channels * 4);
    f.ByteRate = f.SampleRate * f.BlockAlign;
    f.ExtraSize = 0;
    return StartWrite(path, f);
}

// The one path by which samples enter the file, so that the data size, RIFF size and frame count
// grow together. The counters move only after the bytes were written in full.
int CWavFile::WriteSampleBytes(const void* bytes, std::size_t count)
{
    // The sizes are 32-bit fields: a file that would outgrow them is refused rather than
    // written with sizes that wrapped around.
    if (static_cast<std::uint64_t>(riffSize_) + count > kMaxRiffSize)
        return Fail(kWavFileError, "The file would exceed the WAV size limit");
    if (std::fwrite(bytes, 1, count, file_) != count) return Fail(kWavFileError, "Can't write the file");
    dataSize_ += static_cast<std::uint32_t>(count);
    riffSize_ += static_cast<std::uint32_t>(count);
    // Counts whole frames only: after the left sample of a stereo pair the number has not yet
    // risen. The lower bound of 1 avoids a division by zero when BlockAlign is 0.
    frames_ = dataSize_ / std::max<std::uint32_t>(1, format_.BlockAlign);
    return kWavOk;
}

// Value is the raw file sample, unsigned around 128 for 8 bits and signed for 16. It is expected
// to be in range already: higher bits are dropped, so 300 written to an 8-bit file is stored as
// 44.
int CWavFile::WriteSample(int value)
{
    if (mode_ != kWriting) return Fail(kWavInvalid, "The file is not open for writing");
    if (format_.FormatTag != kWaveFormatPcm || (format_.BitsPerSample != 8 && format_.BitsPerSample != 16))
        return Fail(kWavInvalid, "Not an 8- or 16-bit file");
    std::uint8_t b[2];
    // The low byte comes first, so the same two bytes serve both sizes: an 8-bit file takes just
    // the first one. The value -2 becomes FE FF.
    PutU16(b, static_cast<std::uint16_t>(value & 0xFFFF));
    return WriteSampleBytes(b, format_.BitsPerSample / 8);
}

int CWavFile::WriteStereoSample(int left, int right)
{
    // The channel count is judged only while writing; in any other state WriteSample below gives
    // the better fitting error.
    if (mode_ == kWriting && format_.Channels != 2) return Fail(kWavInvalid, "Not a two-channel file");
    const int first = WriteSample(left);
    if (first != kWavOk) return first;
    return WriteSample(right);
}

int CWavFile::WriteFloat(float x)
{
    if (mode_ != kWriting) return Fail(kWavInvalid, "The file is not open for writing");
    if (format_.FormatTag != kWaveFormatIeeeFloat) return Fail(kWavInvalid, "Not a float file");
    std::uint8_t b[4];
    sample::PutF32(b, x);
    return WriteSampleBytes(b, 4);
}

// The pair is written as two separate samples. If the second fails, the left one stays in the file
// and is counted in the data size.
int CWavFile::WriteStereoFloat(float left, float right)
{
    if (mode_ == kWriting && format_.Channels != 2) return Fail(kWavInvalid, "Not a two-channel file");
    const int first = WriteFloat(left);
    if (first != kWavOk) return first;
    return WriteFloat(right);
}

// Ends a written file properly: the data size goes in here, then CloseFile adds the RIFF size. For
// a file opened for reading it is the same as closing.
int CWavFile::Finish()
{
    if (mode_ == kWriting) {
        std::uint8_t size[4];
        PutU32(size, dataSize_);
        if (WriteAt(dataHeaderPos_ + 4, size, 4) != kWavOk) {
            // Closed before Fail is called, so that the text kept is this one and not one from
            // closing.
            CloseFile();
            return Fail(kWavFileError, "Can't write the file");
        }
    }
    return CloseFile();
}

// May be called at any time and more than once; without an open file it succeeds. Whatever fails
// on the way, the stream is closed and the object ready for another open, and the failure shows
// only in the result.
int CWavFile::CloseFile()
{
    if (!file_) {
        mode_ = kClosed;
        return kWavOk;
    }
    bool ok = true;
    if (mode_ == kWriting) {
        std::uint8_t header[8];
        std::memcpy(header, riffId_, 4);
        PutU32(header + 4, riffSize_);
        // The samples are flushed before the header is rewritten and the header after it, so a
        // full disk is noticed here. WriteAt demands the writing mode, so mode_ may be reset only
        // further down.
        ok = std::fflush(file_) == 0 && WriteAt(0, header, 8) == kWavOk && std::fflush(file_) == 0;
    }
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    mode_ = kClosed;
    // Cleared only after fclose, because a stream over memory uses these bytes until then.
    memoryImage_.clear();
    return ok ? kWavOk : Fail(kWavFileError, "Can't complete the file");
}

int CWavFile::WriteBytes(const void* bytes, std::size_t count)
{
    if (mode_ != kWriting || !bytes) return Fail(kWavInvalid, "The file is not open for writing");
    return std::fwrite(bytes, 1, count, file_) == count ? kWavOk : Fail(kWavFileError, "Can't write the file");
}

int CWavFile::ReadBytes(void* bytes, std::size_t count)
{
    if (mode_ != kReading || !bytes) return Fail(kWavInvalid, "The file is not open for reading");
    return std::fread(bytes, 1, count, file_) == count ? kWavOk : Fail(kWavFileError, "Can't read the file");
}

// Overwrites bytes at a given place and returns to where the stream was, so that later samples go
// on at the end. The header patches of Finish and CloseFile rely on it.
int CWavFile::WriteAt(std::int64_t position, const void* bytes, std::size_t count)
{
    if (mode_ != kWriting || !bytes) return Fail(kWavInvalid, "The file is not open for writing");
    const std::int64_t here = Tell();
    if (here < 0 || !SeekTo(file_, position) || std::fwrite(bytes, 1, count, file_) != count ||
        !SeekTo(file_, here))
        return Fail(kWavFileError, "Can't write the file");
    return kWavOk;
}

int CWavFile::Seek(std::int64_t position)
{
    if (!file_) return Fail(kWavInvalid, "The file is not open");
    return SeekTo(file_, position) ? kWavOk : Fail(kWavFileError, "Can't seek in the file");
}

std::int64_t CWavFile::Tell() const { return file_ ? static_cast<std::int64_t>(ftello(file_)) : -1; }

// Consumes the bytes even when they differ. Counts above 16 are refused, being more than the local
// array holds.
bool CWavFile::MatchBytes(const char* expected, std::size_t count)
{
    if (mode_ != kReading || count > 16) return false;
    char got[16];
    return std::fread(got, 1, count, file_) == count && std::memcmp(got, expected, count) == 0;
}

// Leaves the stream at the chunk's first content byte and returns its stated size, which is not
// compared with what is left; the caller has to do that. The result 0 means not found, empty or
// unreadable.
std::uint32_t CWavFile::FindChunk(const char* id)
{
    if (mode_ != kReading) return 0;
    std::fflush(file_);
    // Each search starts at the first chunk after the WAVE id, so chunks can be asked for in any
    // order, whatever their order in the file.
    if (Seek(12) != kWavOk) return 0;
    // The RIFF size counts the 4 bytes of the WAVE id, which the search has skipped. A size below
    // 12 leaves no room for a chunk header, so the loop does not run.
    std::int64_t remaining = static_cast<std::int64_t>(riffSize_) - 4;
    while (remaining >= 8) {
        std::uint8_t header[8];
        if (std::fread(header, 1, 8, file_) != 8) return 0;
        remaining -= 8;
        const std::uint32_t size = GetU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) return size;
        // Chunks begin on even offsets: one of 5 bytes takes up 6, but its stated size stays 5.
        const std::int64_t padded = static_cast<std::int64_t>(size) + (size & 1);
        // A chunk reaching beyond the RIFF size ends the search, since nothing after it can be
        // located.
        if (padded > remaining) return 0;
        if (Seek(Tell() + padded) != kWavOk) return 0;
        remaining -= padded;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Wave formats

WaveFormat MakePcmWaveFormat(int channels, int sampleRate, int bytesPerSample)
{
    WaveFormat f;
    f.FormatTag = kWaveFormatPcm;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SampleRate = static_cast<std::uint32_t>(sampleRate);
    f.BlockAlign = static_cast<std::uint16_t>(channels * bytesPerSample);
    f.ByteRate = f.SampleRate * f.BlockAlign;
    f.BitsPerSample = static_cast<std::uint16_t>(8 * bytesPerSample);
    f.ExtraSize = 0;
    return f;
}

WaveFormat MakeFloatWaveFormat(int channels, int sampleRate)
{
    WaveFormat f = MakePcmWaveFormat(channels, sampleRate, 4);
    f.FormatTag = kWaveFormatIeeeFloat;
    return f;
}

WaveFormat MakeExtensiblePcmWaveFormat(int channels, int sampleRate, int bytesPerSample, std::uint32_t channelMask)
{
    WaveFormat f = MakePcmWaveFormat(channels, sampleRate, bytesPerSample);
    f.FormatTag = kWaveFormatExtensible;
    // Counts the bytes after the extra-size field: 2 for the valid bits, 4 for the channel mask
    // and 16 for SubFormat. With the 18 before them they make the full 40.
    f.ExtraSize = 22;
    f.ValidBits = f.BitsPerSample;
    f.ChannelMask = channelMask;
    std::memcpy(f.SubFormat, kSubFormatPcm, 16);
    return f;
}

// Sizes and tail are those of 4-byte PCM; only SubFormat marks the samples as floats.
WaveFormat MakeExtensibleFloatWaveFormat(int channels, int sampleRate, std::uint32_t channelMask)
{
    WaveFormat f = MakeExtensiblePcmWaveFormat(channels, sampleRate, 4, channelMask);
    std::memcpy(f.SubFormat, kSubFormatIeeeFloat, 16);
    return f;
}

// Clears the tail fields of formats that are not extensible, so leftovers in the caller's record
// don't travel along. ExtraSize is kept, and WriteFormat uses it for the chunk's length.
WaveFormat CopyWaveFormat(const WaveFormat& format)
{
    if (format.FormatTag == kWaveFormatExtensible) return format;
    WaveFormat copy = format;
    copy.ValidBits = 0;
    copy.ChannelMask = 0;
    std::memset(copy.SubFormat, 0, sizeof copy.SubFormat);
    return copy;
}

// ---------------------------------------------------------------------------------------
// CMmioWaveFile

namespace {
constexpr std::size_t kMmioBufferBytes = 65536;
}

// Completes a file still being written, though the result is lost; a caller who needs to know
// calls Close itself.
CMmioWaveFile::~CMmioWaveFile()
{
    if (file_) Close();
}

// Lets go of the stream without flushing the buffer or filling in sizes. It serves opens that fail
// halfway, where the header is not worth completing; deleting the file is left to the caller.
void CMmioWaveFile::Abandon()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
    mode_ = 0;
    buffer_.clear();
    buffered_ = 0;
}

std::int32_t CMmioWaveFile::WriteFormat(const WaveFormat& format)
{
    // Plain PCM keeps the 16-byte record without the extra-size field.
    std::uint32_t size = format.FormatTag == kWaveFormatPcm ? 16u : 18u + format.ExtraSize;
    // ExtraSize comes from the caller: above 22 it would make fwrite read past the 40-byte image.
    // A float format with no extra bytes takes 18, an extensible one 40.
    if (size > kWaveFormatBytes) return kMmioInvalidArg;
    std::uint8_t image[kWaveFormatBytes];
    PackWaveFormat(format, image);
    if (!WriteChunkHeader(file_, "fmt ", size) || std::fwrite(image, 1, size, file_) != size) return kMmioFail;
    // An odd ExtraSize makes an odd chunk, which gets a pad byte that its stated size does not
    // count.
    if ((size & 1) && std::fputc(0, file_) == EOF) return kMmioFail;
    fmtChunkSize_ = size;
    return kMmioOk;
}

// Closes a file that is still open, then either writes a whole header or parses one. The format
// argument is used only for writing, where null is refused; a reader finds the file's format in
// format_ afterwards. A failed open leaves the object closed, and a file that could not be started
// is removed.
std::int32_t CMmioWaveFile::Open(const std::string& path, const WaveFormat* format, int mode)
{
    if (file_) Close();
    if (path.empty()) return kMmioInvalidArg;
    if (mode == kWrite) {
        if (!format) return kMmioInvalidArg;
        file_ = std::fopen(path.c_str(), "wb+");
        if (!file_) return kMmioFail;
        mode_ = kWrite;
        format_ = CopyWaveFormat(*format);
        std::int32_t result = kMmioOk;
        std::uint8_t fact[4];
        PutU32(fact, 0xFFFFFFFFu);
        if (!WriteChunkHeader(file_, "RIFF", 0) || std::fwrite("WAVE", 1, 4, file_) != 4)
            result = kMmioFail;
        if (result == kMmioOk) result = WriteFormat(format_);
        if (result == kMmioOk) {
            // Position of the fact chunk's 4 content bytes, behind its 8-byte header. For plain
            // PCM the format chunk ends at 12 + 8 + 16 = 36, so this is 44 and the data begins at
            // 56.
            factPos_ = ftello(file_) + 8;
            if (!WriteChunkHeader(file_, "fact", 4) || std::fwrite(fact, 1, 4, file_) != 4 ||
                !WriteChunkHeader(file_, "data", 0))
                result = kMmioFail;
        }
        if (result != kMmioOk) {
            Abandon();
            std::remove(path.c_str());
            return result;
        }
        dataOffset_ = ftello(file_);
        // The header reaches the disk now, so that a file left unfinished shows it.
        if (dataOffset_ < 0 || std::fflush(file_) != 0) {
            Abandon();
            std::remove(path.c_str());
            return kMmioFail;
        }
        dataSize_ = 0;
        buffer_.assign(kMmioBufferBytes, 0);
        buffered_ = 0;
        return kMmioOk;
    }
    if (mode != kRead) return kMmioInvalidArg;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return kMmioFail;
    mode_ = kRead;
    const std::int32_t result = ReadFormat();
    if (result != kMmioOk) Abandon();
    return result;
}

// Walks the file once from front to back and stops at the first data byte, ready for Read. Because
// the walk does not return to the start, the format chunk must come before the data chunk.
std::int32_t CMmioWaveFile::ReadFormat()
{
    std::uint8_t header[12];
    if (std::fread(header, 1, 12, file_) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return kMmioFail;
    // Measured against the real file length and not the RIFF size, which this reader ignores.
    const std::int64_t length = FileLength(file_);
    if (length < 0) return kMmioFail;
    // Walks the chunks from the current position to the one named `id`.
    auto descend = [this, length](const char* id, std::uint32_t& size) {
        std::uint8_t chunk[8];
        while (std::fread(chunk, 1, 8, file_) == 8) {
            // Set for each chunk passed, so the size is meaningful to the caller only when the
            // walk returns true.
            size = GetU32(chunk + 4);
            if (std::memcmp(chunk, id, 4) == 0) return true;
            const std::int64_t next = ftello(file_) + size + (size & 1);
            if (next > length || !SeekTo(file_, next)) return false;
        }
        return false;
    };
    std::uint32_t fmtSize = 0;
    if (!descend("fmt ", fmtSize) || fmtSize < 16) return kMmioFail;
    const std::int64_t fmtStart = ftello(file_);
    std::uint8_t image[kWaveFormatBytes] = {};
    if (std::fread(image, 1, 16, file_) != 16) return kMmioFail;
    // Plain PCM stops after 16 bytes. The image was zeroed, so its extra size reads as 0 even when
    // the chunk is longer.
    if (GetU16(image) != kWaveFormatPcm) {
        std::uint8_t extra[2];
        if (fmtSize < 18 || std::fread(extra, 1, 2, file_) != 2) return kMmioFail;
        const std::uint16_t extraSize = GetU16(extra);
        // The extra bytes must fit both the 40-byte image, which allows 22, and the chunk itself:
        // an 18-byte chunk that claims 22 is refused.
        if (extraSize > kWaveFormatBytes - 18 || 18u + extraSize > fmtSize) return kMmioFail;
        std::memcpy(image + 16, extra, 2);
        if (extraSize && std::fread(image + 18, 1, extraSize, file_) != extraSize) return kMmioFail;
    }
    format_ = UnpackWaveFormat(image);
    fmtChunkSize_ = fmtSize;
    // Seeks from the chunk's start, since fewer bytes may have been read than it holds. The odd
    // byte of padding is skipped as well.
    if (!SeekTo(file_, fmtStart + fmtSize + (fmtSize & 1))) return kMmioFail;
    std::uint32_t size = 0;
    if (!descend("data", size)) return kMmioFail;
    dataOffset_ = ftello(file_);
    // A size beyond the end of the file is cut to the bytes that are there.
    dataSize_ = static_cast<std::uint32_t>(std::min<std::int64_t>(size, std::max<std::int64_t>(0, length - dataOffset_)));
    readPos_ = 0;
    return kMmioOk;
}

std::int32_t CMmioWaveFile::FlushBuffer()
{
    if (buffered_ && std::fwrite(buffer_.data(), 1, buffered_, file_) != buffered_) return kMmioFail;
    // Reset only after the whole buffer was written.
    buffered_ = 0;
    return kMmioOk;
}

// Collects bytes in the buffer and passes them on in 64 KiB pieces. After a failure written tells
// how many bytes were taken. dataSize_ counts bytes still in the buffer, so it can run ahead of
// the file.
std::int32_t CMmioWaveFile::Write(const void* bytes, std::uint32_t count, std::uint32_t* written)
{
    if (!file_) return kMmioNotInitialized;
    if (!bytes || !written || mode_ != kWrite) return kMmioInvalidArg;
    *written = 0;
    // Header (up to 80 bytes), data and pad byte must fit the 32-bit RIFF size.
    if (static_cast<std::uint64_t>(dataOffset_) + dataSize_ + count + 1 > kMaxRiffSize) return kMmioFail;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t left = count;
    while (left > 0) {
        // A full buffer is flushed only when more bytes arrive. Writing 100000 bytes to an empty
        // one copies 65536, flushes them and leaves 34464 waiting.
        if (buffered_ == buffer_.size() && FlushBuffer() != kMmioOk) return kMmioFail;
        const std::size_t n = std::min<std::size_t>(left, buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, n);
        buffered_ += n;
        p += n;
        left -= static_cast<std::uint32_t>(n);
        *written += static_cast<std::uint32_t>(n);
        dataSize_ += static_cast<std::uint32_t>(n);
    }
    return kMmioOk;
}

// Reads at most what is left of the data, so chunks after it are not taken for samples. At the end
// it succeeds with 0 bytes; failure means the file gave less than its size promised.
std::int32_t CMmioWaveFile::Read(void* bytes, std::uint32_t count, std::uint32_t* read)
{
    if (!file_) return kMmioNotInitialized;
    if (!bytes || !read || mode_ != kRead) return kMmioInvalidArg;
    // Cannot wrap below zero, because neither reading nor SetPosition moves readPos_ beyond
    // dataSize_.
    const std::uint32_t n = std::min(count, dataSize_ - readPos_);
    *read = static_cast<std::uint32_t>(std::fread(bytes, 1, n, file_));
    readPos_ += *read;
    return *read == n ? kMmioOk : kMmioFail;
}

// The offset counts bytes from the first data byte and is not rounded to a frame. The very end is
// allowed, and a read there gives 0 bytes.
std::int32_t CMmioWaveFile::SetPosition(std::uint32_t offset)
{
    if (!file_) return kMmioNotInitialized;
    if (mode_ != kRead || offset > dataSize_) return kMmioInvalidArg;
    if (!SeekTo(file_, dataOffset_ + offset)) return kMmioFail;
    readPos_ = offset;
    return kMmioOk;
}

std::int32_t CMmioWaveFile::ResetFile() { return SetPosition(0); }

// Finishes a written file in a fixed order: buffered bytes, pad byte, then the header fields.
// After a failure the remaining writes are skipped, but the stream is still closed and the object
// reset, so the destructor won't close it again.
std::int32_t CMmioWaveFile::Close()
{
    if (!file_) return kMmioNotInitialized;
    bool ok = true;
    if (mode_ == kWrite) {
        ok = FlushBuffer() == kMmioOk;
        if (ok && (dataSize_ & 1)) ok = std::fputc(0, file_) != EOF;  // chunks end on an even byte
        std::uint8_t size[4];
        std::uint8_t zero[4] = {0, 0, 0, 0};
        // The end must be taken before the seeks that follow. Three data bytes after a 56-byte
        // header plus the pad end at 60, so the RIFF size is 52 while the data size stays 3.
        const std::int64_t end = ok ? ftello(file_) : -1;
        if (end < 8) ok = false;
        if (ok) {
            PutU32(size, static_cast<std::uint32_t>(end - 8));
            ok = SeekTo(file_, 4) && std::fwrite(size, 1, 4, file_) == 4;
        }
        if (ok) {
            PutU32(size, dataSize_);
            // The size field takes up the 4 bytes just before the first data byte.
            ok = SeekTo(file_, dataOffset_ - 4) && std::fwrite(size, 1, 4, file_) == 4;
        }
        if (ok) ok = SeekTo(file_, factPos_) && std::fwrite(zero, 1, 4, file_) == 4;
        if (ok) ok = std::fflush(file_) == 0;
    }
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    mode_ = 0;
    buffer_.clear();
    buffered_ = 0;
    return ok ? kMmioOk : kMmioFail;
}

// ---------------------------------------------------------------------------------------
// WaveSampleBuffer

void WaveSampleBuffer::Allocate(std::size_t bytes)
{
    owned_.assign(bytes, 0);
    data_ = owned_.data();
    size_ = bytes;
}

// Uses the caller's memory without copying it, so that memory must outlive its use here. With null
// the size becomes 0 and the sample accessors do nothing.
void WaveSampleBuffer::Attach(std::uint8_t* buffer, std::size_t bytes)
{
    owned_.clear();
    data_ = buffer;
    size_ = buffer ? bytes : 0;
}

// Nothing is checked against the buffer here. Locate tests each access, so layout and memory may
// be set in either order.
void WaveSampleBuffer::SetLayout(int frames, int channels, int sampleRate, int formatCode)
{
    frames_ = frames;
    channels_ = channels;
    sampleRate_ = sampleRate;
    formatCode_ = formatCode;
}

// The code picks the sample type as well as its width: 4 and 5 both take 4 bytes, but the
// accessors treat 4 as integer and 5 as float. Unknown codes give 0, which Locate turns into null.
int WaveSampleBuffer::BytesPerSample(int formatCode)
{
    switch (formatCode) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 4;
    default: return 0;
    }
}

// The sample's bytes, or null when it lies outside the layout or the buffer.
std::uint8_t* WaveSampleBuffer::Locate(int frame, int channel) const
{
    const int bytes = BytesPerSample(formatCode_);
    if (!data_ || bytes == 0 || frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_)
        return nullptr;
    // Samples are interleaved: frame 3, channel 1 of a stereo layout with code 2 lies at (3 * 2 +
    // 1) * 2 = 14. Widening before the multiplication keeps large buffers from overflowing an int.
    const std::size_t offset =
        (static_cast<std::size_t>(frame) * channels_ + static_cast<std::size_t>(channel)) * bytes;
    // The whole sample has to fit, not just its first byte.
    if (offset + bytes > size_) return nullptr;
    return data_ + offset;
}

// A position outside the layout or the buffer is ignored without notice, so loops may run over the
// edge harmlessly.
void WaveSampleBuffer::SetSample(float x, int frame, int channel)
{
    std::uint8_t* p = Locate(frame, channel);
    if (!p) return;
    switch (formatCode_) {
    case 1: {
        // Moves -1 to 1 onto unsigned bytes around 128: 0 gives 128 and -0.5 gives 64. Full scale
        // 1.0 would be 256 and is held at 255.
        const double v = (static_cast<double>(x) + 1.0) * 128.0;
        p[0] = static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v));
        break;
    }
    case 2: sample::PutS16(p, sample::SatRound16(static_cast<double>(x) * 32767.0)); break;
    case 3: sample::PutUpper24(p, sample::SatTrunc32(static_cast<double>(x) * sample::kTwo31)); break;
    case 4: sample::PutS32(p, sample::SatTrunc32(static_cast<double>(x) * sample::kTwo31)); break;
    case 5: sample::PutF32(p, x); break;
    default: break;
    }
}

// The counterpart of SetSample with the same scales. A position outside gives 0, which a caller
// can't tell from a silent sample.
float WaveSampleBuffer::GetSample(int frame, int channel) const
{
    const std::uint8_t* p = Locate(frame, channel);
    if (!p) return 0;
    switch (formatCode_) {
    case 1: return static_cast<float>((p[0] - 128) / 128.0);
    // Divides by the 32767 that SetSample multiplies by, so 1.0 comes back as 1.0. CWavFile scales
    // its 16-bit samples by 32768 instead, so the two differ slightly for the same bytes.
    case 2: return static_cast<float>(sample::GetS16(p) / 32767.0);
    case 3: return static_cast<float>(sample::GetUpper24(p) * sample::kInvTwo31);
    case 4: return static_cast<float>(sample::GetS32(p) * sample::kInvTwo31);
    case 5: return sample::GetF32(p);
    default: return 0;
    }
}
