// tests/support/HandedResources.cpp — linked into every test program: the display and the
// sound server that ctest handed the test, when the test script lists several of each in its
// resource file, named in DISPLAY and JACK_DEFAULT_SERVER before anything of the test, the
// program under test or its helper processes looks for them.
//
// ctest tells a test its share as CTEST_RESOURCE_GROUP_<n> = the resource's name and
// CTEST_RESOURCE_GROUP_<n>_<NAME> = "id:<id>,slots:<count>". Without a resource file (a
// test run by hand) nothing is set and the test uses what its environment names.
#include <cstdlib>
#include <string>

namespace {

// The id of the resource `type` (in ctest's upper case) handed to this process, or "".
std::string HandedId(const std::string& type) {
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    for (int group = 0; count && group < std::atoi(count); ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* share = std::getenv((prefix + "_" + type).c_str());
        if (!share)
            continue;
        const std::string text = share;
        if (text.rfind("id:", 0) != 0)
            continue;
        return text.substr(3, text.find(',') == std::string::npos ? std::string::npos : text.find(',') - 3);
    }
    return {};
}

[[maybe_unused]] const bool handedResourcesNamed = [] {
    // A resource id holds no colon: display ":N" is listed as "display_N".
    const std::string display = HandedId("X_DISPLAYS");
    if (display.rfind("display_", 0) == 0)
        setenv("DISPLAY", (":" + display.substr(8)).c_str(), 1);
    const std::string server = HandedId("SOUND_SERVERS");
    if (!server.empty())
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    return true;
}();

}  // namespace
