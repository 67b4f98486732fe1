// tests/ir/ExportTestSupport.h — what an export file holds when written with a given
// decimal separator.
#pragma once

#include "core/SettingsRecords.h"
#include "ui/TextHelpers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The bytes WriteExportFile writes for `lines` while the decimal separator is `separator`;
// the separator setting is put back afterwards.
inline std::string WrittenExport(const std::vector<std::string>& lines, bool csv, int separator) {
    const int previous = GetDecimalSeparatorChar();
    SetDecimalSeparatorChar(separator);
    TempFolder folder;
    const bool written = WriteExportFile((folder / "export").string(), lines, csv);
    SetDecimalSeparatorChar(previous);
    EXPECT_TRUE(written);
    return written ? ReadWholeFile(folder / "export") : std::string();
}
