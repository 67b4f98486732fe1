// A seeded sweep of random damage to valid import files: the readers never crash (run under
// the sanitizers too), and whatever they accept is a record the document can hold.
#include "PirTestBytes.h"

#include "core/DocImport.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

namespace {

constexpr int kMutations = 3000;

// Values on the edges of the formats' checks, put into a field at any offset.
const std::int32_t kEdgeValues[] = {0, 1, -1, 2, 17, 20, 63, 64, 1000, 2047, 2048, kPirMaxSamples,
                                    kPirMaxSamples + 1, INT_MAX, INT_MIN, 0x7f7fffff, 0x7fc00000,
                                    static_cast<std::int32_t>(0xff800000), 0x3a000000 /* 2^-11 */};

std::string Mutate(std::string bytes, std::mt19937& random, std::size_t headerBytes) {
    const int steps = 1 + static_cast<int>(random() % 3);
    for (int step = 0; step < steps; ++step) {
        const std::size_t size = bytes.size();
        switch (random() % 6) {
        case 0: // flip one bit
            if (size > 0)
                bytes[random() % size] ^= static_cast<char>(1u << (random() % 8));
            break;
        case 1: // one random byte
            if (size > 0)
                bytes[random() % size] = static_cast<char>(random());
            break;
        case 2: // an edge value into the header, aligned or not
            if (size >= 4) {
                const std::size_t at = random() % (std::min(size, headerBytes) - 3);
                PutInt32(bytes, at, kEdgeValues[random() % std::size(kEdgeValues)]);
            }
            break;
        case 3: // cut the file
            bytes.resize(size == 0 ? 0 : random() % size);
            break;
        case 4: // trailing garbage
            for (unsigned extra = random() % 40; extra > 0; --extra)
                bytes.push_back(static_cast<char>(random()));
            break;
        case 5: // a character a text reader treats specially
            if (size > 0)
                bytes[random() % size] = "\n\r\t ,.-+eE0"[random() % 11];
            break;
        }
    }
    return bytes;
}

using Reader = std::function<bool(std::istream&, const std::string&, PirFileContents&)>;

struct Format {
    const char* fixture;
    Reader read;
    std::size_t headerBytes; // where the edge values go
};

}  // namespace

TEST(ImportMutationSweep, AcceptedFilesGiveRecordsTheDocumentCanHold) {
    const Format formats[] = {
        {"import_ir100.tim", ImportTimFile, 14},
        {"import_signal64.tim", ImportTimFile, 14},
        {"import_v1.wmb", ImportWmbFile, 41},
        {"import_v3.wmb", ImportWmbFile, 868},
        {"import_v4.wmb", ImportWmbFile, 928},
        {"import_mlssa.txt", ImportMlssaText, 40},
        {"import_time_amplitude.txt",
         [](std::istream& in, const std::string& path, PirFileContents& record) {
             return ImportTimeAmplitudeText(in, path, true, record);
         },
         60},
    };
    std::mt19937 random(20261213);
    RecordingMessages messages;
    for (const Format& format : formats) {
        const std::string good = PirFixture(format.fixture);
        int accepted = 0;
        for (int i = 0; i < kMutations; ++i) {
            const std::string bytes = Mutate(good, random, format.headerBytes);
            auto in = AsStream(bytes);
            PirFileContents record;
            if (!format.read(in, "x", record))
                continue;
            ++accepted;
            const PirHeader& h = record.Header;
            const std::string what = std::string(format.fixture) + " mutation " + std::to_string(i);
            ASSERT_GE(h.NumSamples, kImportMinSamples) << what;
            ASSERT_LE(h.NumSamples, kPirMaxSamples) << what;
            ASSERT_EQ(record.Samples.size(), static_cast<std::size_t>(h.NumSamples)) << what;
            ASSERT_GE(h.SampleRate, 1000) << what;
            ASSERT_LE(h.SampleRate, 500000) << what;
            ASSERT_TRUE(h.SampleRateKHz > 0.0f) << what;
            ASSERT_TRUE(h.RecordKind == kRecordSignal || h.RecordKind == kRecordImpulseResponse) << what;
            ASSERT_EQ(h.CursorPos, 0) << what;
            ASSERT_EQ(h.MarkerPos, -1) << what;
        }
        // The sweep must also reach the accepting paths, not only the refusals.
        EXPECT_GT(accepted, kMutations / 20) << format.fixture;
    }
}
