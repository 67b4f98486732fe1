// directivity/DirectivitySeries.cpp — finding a series and reading it into a data set.
#include "directivity/DirectivitySeries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ui/Path.h"

namespace {

// The cast to unsigned char matters because tolower is undefined for negative values, which a
// plain char can hold for non-ASCII letters.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Both outputs are left untouched when the name has no angle. base may be null for a caller that
// needs the angle alone.
bool AngleOfName(const std::string& path, float* angle, std::string* base) {
    CDirFilePath name(path);
    if (!name.GetAngleFromFileName())
        return false;
    *angle = name.Angle;
    if (base)
        *base = name.BaseName;
    return true;
}

// The angle the list shows, read back as a number.
float ListedAngle(const SeriesFile& file) { return std::stof(SeriesAngleText(file.Angle)); }

} // namespace

std::vector<SeriesFile> ListSeriesFiles(const std::string& chosenPath, std::string* message) {
    namespace fs = std::filesystem;
    float angle = 0;
    std::string base;
    if (!AngleOfName(chosenPath, &angle, &base)) {
        *message = kSeriesNameMessage;
        return {};
    }
    const fs::path folder = fs::path(chosenPath).parent_path();
    const std::string prefix = Lower(base);
    std::vector<SeriesFile> files;
    std::error_code error;
    // A bare file name has an empty parent path, so the current folder is searched. Passing the
    // error code makes a folder that cannot be opened an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string name = entry.path().filename().string();
        const std::string lower = Lower(name);
        // The length test must come first: it keeps size() - 4 from wrapping around and stops the
        // base and the extension from sharing characters.
        if (lower.size() < prefix.size() + 4 || lower.compare(0, prefix.size(), prefix) != 0 ||
            lower.compare(lower.size() - 4, 4, ".pir") != 0)
            continue;
        SeriesFile file;
        if (!AngleOfName(entry.path().string(), &file.Angle, nullptr))
            continue;
        file.Name = name;
        file.Folder = folder.string();
        file.Size = static_cast<long long>(entry.file_size(error));
        files.push_back(file);
    }
    // This is text order, so "deg10" comes before "deg5"; MakeDirectivityData sorts by angle
    // later.
    std::sort(files.begin(), files.end(), [](const SeriesFile& a, const SeriesFile& b) { return a.Name < b.Name; });
    return files;
}

// Short numbers are padded with leading blanks, which stof skips when ListedAngle reads the text
// back.
std::string SeriesAngleText(float angle) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.0f", angle);
    return text;
}

// The division drops the remainder, so 10239 bytes still shows as "10239 B" and 10240 becomes "10
// KB".
std::string SeriesSizeText(long long bytes) {
    char text[32];
    if (bytes / 1024 > 9)
        std::snprintf(text, sizeof text, "%lld KB", bytes / 1024);
    else
        std::snprintf(text, sizeof text, "%lld B", bytes);
    return text;
}

int SmoothingBandsOfIndex(int index) { return std::clamp(3 * index, 1, 12); }

std::string MakeDirectivityRefusal(const std::vector<SeriesFile>& files, float referenceAngle) {
    if (files.size() > static_cast<std::size_t>(kMaxDirectivityAngles))
        return kTooManyAnglesMessage;
    if (files.empty())
        return "You must choose a file to complete operation!";
    // Exact comparison works because the listed angle is already rounded to a whole number: 29.6
    // is read back as 30 and matches a reference of 30.
    for (const SeriesFile& file : files)
        if (ListedAngle(file) == referenceAngle)
            return {};
    return "Reference angle is not in file list";
}

void MakeDirectivityData(CDirectivityData& set, const std::vector<SeriesFile>& files, MakeDirectivityOptions options) {
    // options is a copy, so the caller's values stay as they were. A low of 500 with a high of 200
    // becomes 100 to 200.
    if (options.LowFrequency >= options.HighFrequency)
        options.LowFrequency = options.HighFrequency / 2;
    // Smoothing and bands have to be in place before the first file is read, since each curve is
    // resampled and smoothed as it is added.
    set.Smoothing = SmoothingBandsOfIndex(options.SmoothingIndex);
    set.ClearResponses();
    set.SelectBands(options.LowFrequency, options.HighFrequency);
    bool anyNegative = false;
    bool hasMinus180 = false;
    const SeriesFile* at180 = nullptr;
    for (const SeriesFile& file : files) {
        const float angle = ListedAngle(file);
        const std::string path = (std::filesystem::path(file.Folder) / file.Name).string();
        // A file that fails to load does not count towards the flags below, so they describe the
        // angles really in the set.
        if (!set.ReadPirFile(path, angle, options.Gate))
            continue;
        anyNegative = anyNegative || angle < 0;
        hasMinus180 = hasMinus180 || angle == -180;
        if (angle == 180)
            at180 = &file;
    }
    // A one-sided set is mirrored on request. A set with negative angles that has 180 but lacks
    // -180 reads the 180 file again as -180, so both ends of the circle exist.
    if (!anyNegative && options.Symmetrical) {
        set.MirrorAngles();
    } else if (anyNegative && !hasMinus180 && at180) {
        set.ReadPirFile((std::filesystem::path(at180->Folder) / at180->Name).string(), -180, options.Gate);
    }
    // Sorting waits until here because mirroring or the extra -180 reading can add curves after
    // the files have been read.
    if (set.AngleCount() > 1)
        set.SortByAngle();
    // The reference angle is applied before the maximum is taken, and the stored level is that
    // maximum negated: a largest value of 3 is kept as -3.
    if (options.Normalize) {
        set.NormalizeToAngle(0, options.ReferenceAngle);
        const float largest = set.NormalizeToMax();
        set.NormalizationLevel = -largest;
        set.NormalizationAngle = options.ReferenceAngle;
        set.Normalized = 1;
    } else {
        set.NormalizeToMax();
        set.NormalizationLevel = 0;
        set.NormalizationAngle = 0;
        set.Normalized = 0;
    }
    set.UserInfo = options.UserInfo;
    // The band data comes last, so that it is computed from curves in their final order and level.
    set.ComputeBandPolars(true, options.DirectivityType);
}
