// A seeded sweep of random damage to valid .pir files: the readers never crash, and a
// refused file leaves the document exactly as it was. Run under the sanitizers too.
#include "PirTestBytes.h"

#include "core/RtaDocData.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

constexpr int kMutations = 4000;

// Values that sit on the edges of the header's checks.
const std::int32_t kEdgeValues[] = {0, 1, -1, 8, 9, 16, 256, 257, 258, kPirMaxSamples, kPirMaxSamples + 1,
                                    INT_MAX, INT_MIN, 0x7f7fffff, static_cast<std::int32_t>(0xffc00000)};

std::string Mutate(std::string bytes, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 3);
    for (int step = 0; step < steps; ++step) {
        const std::size_t size = bytes.size();
        switch (random() % 5) {
        case 0: // flip one bit
            if (size > 0)
                bytes[random() % size] ^= static_cast<char>(1u << (random() % 8));
            break;
        case 1: // one random byte
            if (size > 0)
                bytes[random() % size] = static_cast<char>(random());
            break;
        case 2: // an edge value into one of the 20 header words
            if (size >= 80) {
                const std::size_t word = random() % 20;
                PutInt32(bytes, word * 4, kEdgeValues[random() % std::size(kEdgeValues)]);
            }
            break;
        case 3: // cut the file
            bytes.resize(size == 0 ? 0 : random() % size);
            break;
        case 4: // trailing garbage
            for (unsigned extra = random() % 40; extra > 0; --extra)
                bytes.push_back(static_cast<char>(random()));
            break;
        }
    }
    return bytes;
}

void ExpectConsistentRecord(const RtaDocData& doc, const std::string& what) {
    const PirHeader& h = doc.Header;
    ASSERT_GE(h.NumSamples, 1) << what;
    ASSERT_LE(h.NumSamples, kPirMaxSamples) << what;
    EXPECT_GE(h.CursorPos, 0) << what;
    EXPECT_LT(h.CursorPos, h.NumSamples) << what;
    EXPECT_TRUE(h.MarkerPos == -1 || (h.MarkerPos >= 0 && h.MarkerPos < h.NumSamples)) << what;
}

}  // namespace

TEST(PirMutationSweep, DamagedFilesNeverCrashAndRefusalsChangeNothing) {
    std::mt19937 random(20261213u);
    const std::string goldens[] = {PirFixture("current_note.pir"), PirFixture("old_layout.pir"),
                                   PirFixture("current_no_note.pir")};
    RtaDocData doc;
    FillWithPreviousState(doc);
    const DocSnapshot before(doc); // every case starts from this state
    int refused = 0;
    int accepted = 0;
    for (int i = 0; i < kMutations; ++i) {
        const std::string& golden = goldens[static_cast<std::size_t>(i) % std::size(goldens)];
        const std::string bytes = Mutate(golden, random);
        const std::string what = "mutation " + std::to_string(i);
        RecordingMessages messages;

        // The document's own reader.
        auto in = AsStream(bytes);
        if (doc.ReadRecord(in)) {
            ++accepted;
            EXPECT_TRUE(messages.shown.empty()) << what;
            ExpectConsistentRecord(doc, what);
            FillWithPreviousState(doc);
        } else {
            ++refused;
            EXPECT_EQ(messages.shown.size(), 1u) << what;
            ASSERT_TRUE(before.SameAs(doc)) << what;
        }

        // "Load and sum": a refusal leaves every sample as it was.
        messages.shown.clear();
        auto sumIn = AsStream(bytes);
        if (!doc.SumRecord(sumIn)) {
            EXPECT_EQ(messages.shown.size(), 1u) << what;
            ASSERT_TRUE(before.SamplesSameAs(doc)) << what;
        } else {
            FillWithPreviousState(doc);
        }

        // "Load as overlay": the overlay buffer always matches its header; touching every
        // sample lets the address sanitizer catch a short buffer.
        auto overlayIn = AsStream(bytes);
        doc.ReadOverlay(overlayIn);
        if (doc.OverlaySamples) {
            ASSERT_GE(doc.OverlayHeader.NumSamples, 1) << what;
            ASSERT_LE(doc.OverlayHeader.NumSamples, kPirMaxSamples) << what;
            volatile float sum = 0;
            for (int k = 0; k < doc.OverlayHeader.NumSamples; ++k)
                sum = sum + doc.OverlaySamples[k];
        }
        doc.CopyRecordToOverlay(); // back to the starting overlay
    }
    // The sweep must exercise both outcomes to mean anything.
    EXPECT_GT(refused, kMutations / 10);
    EXPECT_GT(accepted, kMutations / 20);
}
