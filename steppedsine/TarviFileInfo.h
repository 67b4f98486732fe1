// steppedsine/TarviFileInfo.h — the summary of a record that the "File Info" dialog shows.
#pragma once

#include "steppedsine/TarviData.h"

#include <string>

// Frequencies, step, point count and smoothing, channels, microphone use and compensation
// state, one item a line, under the document's title.
std::string TarviFileInfoText(const std::string& title, const TarviData& record);
