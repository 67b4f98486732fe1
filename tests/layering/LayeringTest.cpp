// The source tree keeps its dependency order: no folder includes or links a folder above it.
#include "LayeringCheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string item; in >> item;) out.push_back(item);
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(Layering, TheSourceTreeIncludesAndLinksOnlyDownwards) {
    const std::vector<std::string> faults = FindLayeringFaults(KELVO_SOURCE_ROOT, Split(KELVO_SOURCE_FOLDERS));
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// A folder the tree does not have (or a wrong root) is a fault, not an empty pass.
TEST(Layering, AMissingFolderIsAFault) {
    const std::vector<std::string> faults =
        FindLayeringFaults(std::filesystem::path(KELVO_FIXTURE_DIR) / "layered_tree", {"base", "absent"});
    EXPECT_EQ(faults, std::vector<std::string>{"absent/CMakeLists.txt: missing, so the folder's links are unknown"});
}

// A three-folder tree with one fault of each kind the check knows.
TEST(Layering, ItNamesEachFaultWithItsFileAndLine) {
    const std::vector<std::string> faults =
        FindLayeringFaults(std::filesystem::path(KELVO_FIXTURE_DIR) / "faulty_tree", {"base", "middle", "top"});
    const std::vector<std::string> expected = {
        "base/CMakeLists.txt:2: base links top, which is not below it",
        "middle/CMakeLists.txt:3: middle links nowhere, which is not a source folder",
        "base reaches itself through its links: a cycle",
        "top reaches itself through its links: a cycle",
        "base/Engine.cpp:4: base includes middle, which is not below it",
        "middle/Widget.cpp:3: middle includes base without linking it",
    };
    EXPECT_EQ(faults, expected) << Joined(faults);
}

// Links reached through a lower folder, GUI links, includes of the folder itself or of headers
// outside the tree, and commented-out calls are all fine.
TEST(Layering, ALayeredTreeHasNoFault) {
    const std::vector<std::string> faults =
        FindLayeringFaults(std::filesystem::path(KELVO_FIXTURE_DIR) / "layered_tree", {"base", "middle", "top"});
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

}  // namespace
