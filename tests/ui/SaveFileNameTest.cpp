// The name a save dialog's answer is written under: the default extension is added once, and
// only to a name that carries none of the dialog's own extensions.
#include "ui/SaveFileName.h"

#include <gtest/gtest.h>

TEST(SaveFileName, AddsTheDefaultExtensionOnlyWhereTheNameLacksTheDialogsOwn) {
    const char* pir = "Pir Files (*.Pir)|*.pir;*.Pir;*.PIR";
    const char* frd = "Plain .FRD Files (*.frd)|*.frd|Txt Files (*.txt)|*.txt";
    const char* csvOrAll = "CSV files (*.csv)|*.csv|All files (*.*)|*.*";
    struct Case { const char* chosen; const char* extension; const char* filter; const char* saved; };
    for (Case c : {
             Case{"/home/u/job.pir", "pir", pir, "/home/u/job.pir"},       // typed with its extension
             Case{"/home/u/job", "pir", pir, "/home/u/job.pir"},           // typed without
             Case{"/home/u/job.PIR", "pir", pir, "/home/u/job.PIR"},       // another case
             Case{"/home/u/job.pir", "Pir", "", "/home/u/job.pir"},        // a default written otherwise, no filter
             Case{"/home/u/job.", "pir", pir, "/home/u/job.pir"},          // a trailing dot is not doubled
             Case{"/home/u/job.v2", "pir", pir, "/home/u/job.v2.pir"},     // a dot inside the name is no extension of ours
             Case{"/home/u/job.txt", "pir", pir, "/home/u/job.txt.pir"},   // nor is another program's
             Case{"/home/u/apir", "pir", pir, "/home/u/apir.pir"},         // the letters without the dot
             Case{"/home/a.pir/job", "pir", pir, "/home/a.pir/job.pir"},   // a folder's extension is not the file's
             Case{"/home/u/m.TXT", "frd", frd, "/home/u/m.TXT"},           // the dialog's other extension stays
             Case{"/home/u/m", "frd", frd, "/home/u/m.frd"},
             Case{"/home/u/t.dat", "csv", csvOrAll, "/home/u/t.dat"},      // "All files" keeps any extension
             Case{"/home/u/t", "csv", csvOrAll, "/home/u/t.csv"},
             Case{"/home/u/.hidden", "csv", csvOrAll, "/home/u/.hidden.csv"},
             Case{"job", "pir", pir, "job.pir"},                           // a bare name
             Case{"", "pir", pir, ""},                                     // nothing chosen
             Case{"/home/u/", "pir", pir, "/home/u/"},                     // a folder, no file name
             Case{"/home/u/Img", "", pir, "/home/u/Img"},                  // no default extension
         })
        EXPECT_EQ(SavedFileName(c.chosen, c.extension, c.filter), c.saved) << c.chosen << " " << c.filter;
}

TEST(SaveFileName, FilterExtensionsComeFromThePatternFields) {
    struct Case { const char* filter; std::vector<std::string> extensions; };
    for (const Case& c : {
             Case{"Pir Files (*.Pir)|*.pir;*.Pir;*.PIR", {"pir", "Pir", "PIR"}},
             Case{"Impedance .ZMA files (*.txt; *.zma) | *.txt;*.zma", {"txt", "zma"}},  // spaces around the fields
             Case{"Target FR files (*.txt;)|*.txt;", {"txt"}},                            // an empty entry
             Case{"A (*.a)|*.a|All (*.*)|*.*|Any|*", {"a", "*", "*"}},
             Case{"Odd (*.t?t)|*.t?t|Name|data.bin", {}},                                 // no plain extension
             Case{"", {}},
         })
        EXPECT_EQ(FilterExtensions(c.filter), c.extensions) << c.filter;
    EXPECT_EQ(FirstFilterExtension("All (*.*)|*.*|Txt Files (*.txt)|*.txt"), "txt");
    EXPECT_EQ(FirstFilterExtension("All (*.*)|*.*"), "");
}
