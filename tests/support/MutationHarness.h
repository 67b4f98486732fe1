// tests/support/MutationHarness.h — one seeded sweep of random damage for every file reader.
//
// Each reader joins with a row: the valid files it starts from, where its header lies, and a
// function that reads one damaged copy and says whether it was accepted and, if something is
// wrong, what; for an accepted copy it also hands back what the record's consumers made of it. The function checks the reader's own promises: a refusal leaves its target as
// it was, an acceptance gives values the program can use (finite samples, positive rates,
// counts inside their buffers). Run in the sanitizer build, the sweep also catches any read or
// write outside a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct ReadOutcome {
    bool accepted = false;
    std::string problem; // empty when the reader kept its promises
    // The downstream step: what the record's consumers made of an accepted file (view
    // read-outs, exports, analysis results, as text). A value the reader let through that
    // no later code can use shows there as a "nan" or "inf" token, and the sweep fails.
    std::vector<std::string> texts;
};

struct ReaderCase {
    std::string name;
    std::vector<std::string> seeds; // whole valid files, as bytes
    std::size_t headerBytes = 64;   // edge values are written inside this many leading bytes
    std::function<ReadOutcome(const std::string& bytes)> read;
    // Some formats accept almost nothing once damaged (a checksum, a strict grammar); a row may
    // lower the share of acceptances the sweep must reach to count as having tried both roads.
    double minAcceptedShare = 0.05;
    double minRefusedShare = 0.05;
};

// Damages a copy: bit flips, random bytes, an edge value (0, -1, limits, NaN, infinity,
// denormals, the buffer sizes) at any offset of the header, a cut, trailing garbage, or a
// character that text readers treat specially.
std::string MutateBytes(std::string bytes, std::mt19937& random, std::size_t headerBytes);

struct SweepTally {
    int accepted = 0;
    int refused = 0;
    std::vector<std::string> problems; // "<name> mutation <i>: <problem>", first few only
};

SweepTally RunMutationSweep(const ReaderCase& reader, int mutations, std::uint32_t seed);

// The gtest form: runs the sweep and fails with the problems found, or when the sweep never
// reached one of the two roads.
void ExpectReaderSurvivesMutations(const ReaderCase& reader, int mutations = 3000,
                                   std::uint32_t seed = 20261213u);

// The first "nan" or "inf" token (any case, any sign, "infinity" too) in the texts, with the
// line it stands in; empty when there is none. A word that merely contains the letters
// ("Info", "financial") is no token.
std::string NonFiniteTokenProblem(const std::vector<std::string>& texts);

// Writes a little-endian word at `at`, as far as the bytes reach.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value);
