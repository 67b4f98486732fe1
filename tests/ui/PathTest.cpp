/*
 * Checks how a path text is split into folder, title, extension and arguments, how those pieces
 * are joined again, and what is asked of the disk. The splitting and relative-form tests use names
 * they never create, while the file queries write into a temporary folder. CDirFilePath adds an
 * angle and a base name taken from the file name.
 */
#include "ui/Path.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The extension starts at the last dot, so file.tar.gz splits into file.tar and gz, but a dot that
// opens the name starts none, as in .config. The folder keeps its closing slash.
TEST(Path, SplitsIntoFolderTitleAndExtension) {
    struct Case { const char* text; const char* dir; const char* title; const char* ext; bool relative; const char* fileName; };
    for (Case c : {Case{"/data/run1.pir", "/data/", "run1", "pir", false, "run1.pir"},
                   Case{"\"/my data/run 1.pir\"", "/my data/", "run 1", "pir", false, "run 1.pir"},
                   Case{"sub/file.txt", "sub/", "file", "txt", true, "file.txt"},
                   Case{"file.tar.gz", "", "file.tar", "gz", false, "file.tar.gz"},
                   Case{"/home/me/.config", "/home/me/", ".config", "", false, ".config"},
                   Case{"/noext", "/", "noext", "", false, "noext"}}) {
        CPath p(c.text);
        EXPECT_EQ(p.GetLocation(), c.dir) << c.text;
        EXPECT_EQ(p.GetFileTitle(), c.title) << c.text;
        EXPECT_EQ(p.GetExtension(), c.ext) << c.text;
        EXPECT_EQ(p.IsRelative(), c.relative) << c.text;
        EXPECT_EQ(p.GetFileName(), c.fileName) << c.text;
        EXPECT_EQ(p.GetSourceText(), c.text);
    }
    CPath empty;
    EXPECT_FALSE(empty.SetPath("\"\""));
    // The second argument makes the last part a folder; without it series would be a title, as
    // noext is above.
    CPath folder("/data/series", true);
    EXPECT_EQ(folder.GetLocation(), "/data/series/");
    EXPECT_FALSE(folder.HasFileName());
    EXPECT_EQ(folder.GetDirCount(), 2);
    EXPECT_EQ(folder.GetDir(0), "data");
    EXPECT_EQ(folder.GetDir(1), "series");
    EXPECT_EQ(folder.GetDir(2), "");
    EXPECT_EQ(folder.GetDir(-1), "/data/series/");
    EXPECT_EQ(CPath("a/b/c.txt").GetDir(1), "b");
}

TEST(Path, ArgumentsAreSplitOffAndRebuilt) {
    CPath p("\"/opt/turn table/driver\" -angle 45 /speed fast -label \"front left\"", false, true);
    EXPECT_EQ(p.GetPath(), "/opt/turn table/driver");
    ASSERT_EQ(p.GetArgCount(), 3);
    EXPECT_EQ(p.GetArgument(0), "-angle 45");
    EXPECT_EQ(p.GetArgument(1), "/speed fast");
    EXPECT_EQ(p.GetArgument(2), "-label \"front left\"");
    EXPECT_EQ(p.FindArgument("speed"), 1);
    EXPECT_EQ(p.FindArgument("none"), -1);
    // Setting keeps the switch's place and its dash; removing index 1 then moves -label from 2 to
    // 1.
    p.SetArgument("angle", "90");
    p.RemoveArgument(1);
    EXPECT_EQ(p.GetArgument(-1), "-angle 90 -label \"front left\"");
    EXPECT_EQ(p.GetPath(true), "/opt/turn table/driver -angle 90 -label \"front left\"");
}

TEST(Path, AbsoluteAndRelativeForms) {
    EXPECT_EQ(CPath("sub/../data/x.pir").GetAbsolutePath("/home/me"), "/home/me/data/x.pir");
    EXPECT_EQ(CPath("/abs/x.pir").GetAbsolutePath("/home"), "");
    EXPECT_EQ(CPath("/home/me/data/x.pir").GetRelativePath("/home/me"), "data/x.pir");
    // One step up from /home/me reaches the shared /home, then other/x.pir leads down.
    EXPECT_EQ(CPath("/home/other/x.pir").GetRelativePath("/home/me"), "../other/x.pir");
    EXPECT_EQ(CPath("data/x.pir").GetRelativePath("/home/me"), "");
}

TEST(Path, FileQueries) {
    TempFolder folder;
    const std::string file = (folder / "big.bin").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "x";
    }
    // A sparse file of 5 GB: the size needs all 64 bits.
    std::filesystem::resize_file(file, 5368709120ull);
    CPath p(file);
    bool ok = false;
    // Cut to 32 bits, 5368709120 would read as 1073741824.
    EXPECT_EQ(p.GetFileSize(&ok), 5368709120ull);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(p.FileExists());
    EXPECT_TRUE(p.DirExists());
    EXPECT_GT(p.GetFileTime(2), 0);
    CPath missing((folder / "none.bin").string());
    EXPECT_FALSE(missing.FileExists());
    EXPECT_EQ(missing.GetFileSize(&ok), 0u);
    // The flag tells a missing file from an empty one, since both have size 0.
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing.GetFileTime(2), 0);
}

// Four digits count tenths of a degree and angles past 180 wrap by 360: 1805 is 180.5, which
// becomes -179.5. A result of 1 needs text before _deg; failing that, Angle can still hold a
// number, as 30 for spk30, although the result is 0.
TEST(Path, AngleFromSeriesFileNames) {
    struct Case { const char* name; int result; float angle; const char* base; };
    for (Case c : {Case{"/m/spk_deg30.pir", 1, 30, "spk_deg"}, Case{"/m/spk_DEG-045.pir", 1, -45, "spk_DEG"},
                   Case{"/m/spk_deg0300.pir", 1, 30, "spk_deg"}, Case{"/m/spk_deg270.pir", 1, -90, "spk_deg"},
                   Case{"/m/spk_deg400.pir", 0, 0, ""}, Case{"/m/spk30.pir", 0, 30, ""},
                   Case{"/m/x_deg+15.pir", 1, 15, "x_deg"}, Case{"/m/spk_deg.pir", 0, 0, ""}, Case{"/m/7.pir", 0, 0, ""},
                   Case{"/m/a_deg1805.pir", 1, -179.5f, "a_deg"}, Case{"/m/spk_deg0455.pir", 1, 45.5f, "spk_deg"},
                   Case{"/m/_deg10.pir", 0, 10, ""}, Case{"/m/_deg-30.pir", 0, -30, ""}}) {
        CDirFilePath p(c.name);
        EXPECT_EQ(p.GetAngleFromFileName(), c.result) << c.name;
        EXPECT_FLOAT_EQ(p.Angle, c.angle) << c.name;
        EXPECT_EQ(p.BaseName, c.base) << c.name;
    }
}
