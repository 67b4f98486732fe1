// ui/MessageText.h — a message's text made fit to show: bytes that are not UTF-8 replaced, and
// words too wide for the box shortened in their middle (no wx).
#pragma once

#include <functional>
#include <string>
#include <string_view>

// `bytes` with every byte that does not belong to a well-formed UTF-8 character (a file name
// may hold any bytes) replaced by U+FFFD, so the rest of the text is still shown.
std::string ReplaceInvalidUtf8(std::string_view bytes);

// `text` with each word (a run between spaces, tabs and line ends) whose `width` exceeds
// `maxWidth` cut to as much of its start and end as fits around "...". A message box wraps
// its lines at the spaces, so only such a word (a long path, a long name) can widen the box;
// a path keeps its folder and its file name. A word that is a number is never cut, and no cut
// falls inside a number (its sign and its exponent are part of it), so no fragment of one reads
// as another. The other words, the spaces and the line ends stay as they are; characters of
// valid UTF-8 are never split.
std::string ShortenWideWords(const std::string& text, int maxWidth,
                             const std::function<int(const std::string&)>& width);
