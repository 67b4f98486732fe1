// directivity/SeriesSteps.cpp — series angles and file names.
#include "directivity/SeriesSteps.h"

#include <cstdlib>

// Holds the stateless rules of a series: which angles are accepted, when stepping ends and how
// files and prompts are worded. Accepted angles step towards stop without having to hit it: 0, 20,
// 45 passes and measures 0, 20 and 40.
std::string SeriesAnglesRefusal(int start, int step, int stop) {
    if ((start > stop && step >= 0) || (start < stop && step <= 0) || std::abs(step) > std::abs(stop - start))
        return kSeriesOrderMessage;
    return {};
}

bool SeriesGoesOn(int angle, int step, int stop) {
    if (step > 0)
        return angle <= 360 && angle <= stop;
    if (step < 0)
        return angle >= -360 && angle >= stop;
    return true;
}

std::string SeriesFileName(const std::string& folder, const std::string& base, int angle, const std::string& extension) {
    // A slash is added when missing, so "/data" and "/data/" give the same path.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + base + "_deg" + std::to_string(angle) + extension;
}

std::string SeriesNextText(int angle) { return "Next: " + std::to_string(angle) + "\xC2\xB0"; }
