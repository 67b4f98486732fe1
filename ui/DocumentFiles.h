// ui/DocumentFiles.h — the programs' document files: a path as the file system names it, a
// document read from or written to its file with the framework's messages when that fails,
// and the question about its unsaved changes.
#pragma once

#include <wx/string.h>

class wxDocument;

#include <functional>
#include <iosfwd>
#include <string>

// The path in the file system's own encoding, as the streams open it.
std::string FileSystemPath(const wxString& path);

// Opens `file` and hands it to `read`; a file that cannot be opened is said so ("File "%s"
// could not be opened for reading.") and gives false, as a false from `read` does.
bool ReadDocumentFile(const wxString& file, const std::function<bool(std::istream&)>& read);
// Writes `file` through `write` so that the old file stays whole until the new one is;
// a failure is said so ("Failed to save document to the file "%s".").
bool WriteDocumentFile(const wxString& file, const std::function<bool(std::ostream&)>& write);

// The framework's question about `doc`'s unsaved changes (and the save it may lead to), as one
// of the open boxes: a message that comes meanwhile (a sound server lost under the run the
// close stopped) waits for the answer instead of a box stacked on the question. The
// documents' OnSaveModified.
bool AskToSaveChanges(wxDocument& doc);
