/*
 * Damages valid files at random, hands each damaged copy to a reader and counts how many it
 * accepts and how many it refuses. The gtest entry first requires the undamaged seed files to
 * pass, then runs the sweep, which draws all its damage from one seeded generator. The text left
 * by an accepted copy is searched for non-finite tokens, and a hit counts as a problem just like
 * one the reader reports itself. The tally then becomes test failures, with a minimum share
 * required for both outcomes.
 */
#include "support/MutationHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

// Values on the edges of the formats' checks: counts and sizes, sign, the largest sample
// buffer, and the float patterns that break arithmetic (NaN, ±infinity, a denormal, FLT_MAX).
const std::uint32_t kEdgeValues[] = {0u,          1u,          0xffffffffu, 2u,          4u,
                                     8u,          12u,         16u,         17u,         20u,
                                     64u,         255u,        256u,        258u,        720u,
                                     721u,        1000u,       2048u,       65536u,      262145u,
                                     524288u,     524289u,     0x7fffffffu, 0x80000000u, 0x7fc00000u,
                                     0x7f800000u, 0xff800000u, 0x00000001u, 0x7f7fffffu, 0x3a000000u};

// Problems past this number are dropped from the report, but their runs still count as accepted or
// refused.
constexpr std::size_t kMaxProblemsKept = 5;

}  // namespace

// The bound is tested for each byte, so a word starting near the end is written in part and the
// string never grows. 0x7fc00000 is stored as 00 00 c0 7f.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4 && at + static_cast<std::size_t>(i) < bytes.size(); ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xffu);
}

// Up to three kinds of damage build on one another. The draws from `random` set all that follows,
// so one draw more or less here changes every later mutation of a seed.
std::string MutateBytes(std::string bytes, std::mt19937& random, std::size_t headerBytes) {
    const int steps = 1 + static_cast<int>(random() % 3);
    for (int step = 0; step < steps; ++step) {
        // Read again in each step, because an earlier one may have cut the copy, even to nothing;
        // the guards below keep the modulo from dividing by zero.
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
                // At least 4, so that `span - 3` is never zero. With 64 header bytes and a longer
                // file, `at` runs from 0 to 60 and the last word ends at byte 63.
                const std::size_t span = std::min(size, std::max<std::size_t>(headerBytes, 4));
                const std::size_t at = random() % (span - 3);
                PutLe32(bytes, at, kEdgeValues[random() % std::size(kEdgeValues)]);
            }
            break;
        case 3: // cut the file
            // The new length is below the old one, so a non-empty copy always gets shorter.
            bytes.resize(size == 0 ? 0 : random() % size);
            break;
        case 4: // trailing garbage
            for (unsigned extra = random() % 40; extra > 0; --extra)
                bytes.push_back(static_cast<char>(random()));
            break;
        case 5: // a character a text reader treats specially
            // 14 is the number of characters in the literal without its closing zero; the two must
            // change together.
            if (size > 0)
                bytes[random() % size] = "\n\r\t ,.;-+eE0\"="[random() % 14];
            break;
        }
    }
    return bytes;
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `word` (letters only) spelled as `lower`, in any case.
bool SpelledAs(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size())
        return false;
    // Setting bit 0x20 turns an upper-case letter into its lower-case one ('N' 0x4e becomes 'n'
    // 0x6e). This holds for letters only, hence the precondition.
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((word[i] | 0x20) != lower[i])
            return false;
    return true;
}

}  // namespace

// The sweep scans some hundred megabytes of exported numbers: a word is taken whole and only
// a word of three or eight letters is compared, without building it.
std::string NonFiniteTokenProblem(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        for (std::size_t at = 0; at < text.size();) {
            if (!IsAsciiLetter(text[at])) {
                ++at;
                continue;
            }
            // Digits, signs and underscores end a word, so "-inf" and "nan(ind)" are caught while
            // "Info" is compared as four letters and passes.
            std::size_t end = at + 1;
            while (end < text.size() && IsAsciiLetter(text[end]))
                ++end;
            const std::string_view word(text.data() + at, end - at);
            if (SpelledAs(word, "nan") || SpelledAs(word, "inf") || SpelledAs(word, "infinity")) {
                const std::size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                // Without a further newline `find` gives npos, the largest value, and the minimum
                // becomes the end of the text.
                const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
                std::string lower(word);
                for (char& c : lower)
                    c = static_cast<char>(c | 0x20);
                return "a consumer wrote \"" + lower + "\": " +
                       text.substr(lineStart, std::min<std::size_t>(lineEnd - lineStart, 160));
            }
            at = end;
        }
    return {};
}

SweepTally RunMutationSweep(const ReaderCase& reader, int mutations, std::uint32_t seed) {
    SweepTally tally;
    std::mt19937 random(seed);
    for (int i = 0; i < mutations; ++i) {
        // Seeds take turns: with three of them, mutation 4 starts from the second. The list must
        // not be empty, which the gtest form asserts beforehand.
        const std::string& seedFile = reader.seeds[static_cast<std::size_t>(i) % reader.seeds.size()];
        ReadOutcome outcome = reader.read(MutateBytes(seedFile, random, reader.headerBytes));
        if (outcome.accepted && outcome.problem.empty())
            outcome.problem = NonFiniteTokenProblem(outcome.texts);
        (outcome.accepted ? tally.accepted : tally.refused) += 1;
        if (!outcome.problem.empty() && tally.problems.size() < kMaxProblemsKept)
            tally.problems.push_back(reader.name + " mutation " + std::to_string(i) + ": " + outcome.problem);
    }
    return tally;
}

void ExpectReaderSurvivesMutations(const ReaderCase& reader, int mutations, std::uint32_t seed) {
    ASSERT_FALSE(reader.seeds.empty()) << reader.name;
    for (const std::string& seedFile : reader.seeds) {
        // The sweep means nothing when its starting files are not themselves accepted.
        ReadOutcome clean = reader.read(seedFile);
        if (clean.problem.empty())
            clean.problem = NonFiniteTokenProblem(clean.texts);
        ASSERT_TRUE(clean.accepted && clean.problem.empty()) << reader.name << ": a seed file is refused"
                                                             << (clean.problem.empty() ? "" : ": ") << clean.problem;
    }
    const SweepTally tally = RunMutationSweep(reader, mutations, seed);
    for (const std::string& problem : tally.problems)
        ADD_FAILURE() << problem;
    // The product is cut to a whole number: a share of 0.05 asks for 150 of 3000 mutations, and
    // for 2 of 50.
    EXPECT_GE(tally.accepted, static_cast<int>(reader.minAcceptedShare * mutations))
        << reader.name << ": the sweep hardly reached the accepting road";
    EXPECT_GE(tally.refused, static_cast<int>(reader.minRefusedShare * mutations))
        << reader.name << ": the sweep hardly reached the refusing road";
}
