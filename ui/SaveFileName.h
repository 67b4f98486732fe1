// ui/SaveFileName.h — the name a save dialog's answer is written under: the dialog's default
// extension added only to a name that does not already carry one of the dialog's own.
#pragma once

#include <string>
#include <vector>

// The extensions a file-dialog filter offers, in order and without their dots:
// "Txt Files (*.txt)|*.txt|All files (*.*)|*.*" gives {"txt", "*"}. Only the pattern fields
// count (every second one); a pattern list "*.pir;*.PIR" gives each of its entries.
std::vector<std::string> FilterExtensions(const std::string& filter);
// The first plain extension `filter` offers: a dialog's default extension where the caller
// names none. Empty when it offers none.
std::string FirstFilterExtension(const std::string& filter);

// `chosen` as typed when its file name already ends in `defaultExtension` or in another
// extension that `filter` offers, compared without regard to case (a filter offering "*.*"
// keeps any extension typed); otherwise `chosen` with "." + `defaultExtension` appended (a
// name typed with a trailing '.' gets only the extension). An empty name or an empty default
// extension leaves `chosen` as it is.
std::string SavedFileName(const std::string& chosen, const std::string& defaultExtension, const std::string& filter);
