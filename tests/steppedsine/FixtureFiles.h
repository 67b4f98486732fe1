// tests/steppedsine/FixtureFiles.h — reading the committed reference files of the
// stepped-sine tests (written by fixtures/make_fixtures.py).
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Finds committed fixtures under KELVO_FIXTURE_DIR and hands them out either as raw bytes, for
// binary records, or as rows of words, for text tables. The words stay strings, so the tests
// convert the columns they need; Numbers does this from a given column to the end of the row.
inline std::string FixturePath(const std::string& name) { return std::string(KELVO_FIXTURE_DIR) + "/" + name; }

inline std::string ReadFixtureBytes(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The non-comment lines of a fixture, each split at blanks.
inline std::vector<std::vector<std::string>> FixtureRows(const std::string& name) {
    std::ifstream in(FixturePath(name));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // Only a # in the first column marks a comment; a line of blanks alone gets through and
        // gives an empty row.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        rows.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    return rows;
}

inline std::vector<double> Numbers(const std::vector<std::string>& row, std::size_t from) {
    std::vector<double> v;
    for (std::size_t i = from; i < row.size(); ++i)
        v.push_back(std::stod(row[i]));
    return v;
}
