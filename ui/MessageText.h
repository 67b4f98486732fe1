// ui/MessageText.h — a message's text made fit to show: bytes that are not UTF-8 replaced, and
// lines too wide for the screen shortened in the middle (no wx).
#pragma once

#include <functional>
#include <string>
#include <string_view>

// `bytes` with every byte that does not belong to a well-formed UTF-8 character (a file name
// may hold any bytes) replaced by U+FFFD, so the rest of the text is still shown.
std::string ReplaceInvalidUtf8(std::string_view bytes);

// Each line of `text` (split at '\n') whose `width` exceeds `maxWidth` keeps as much of its
// start and end as fits around "...", so that a long path keeps its folder and its file
// name. Characters of valid UTF-8 are never split.
std::string ShortenWideLines(const std::string& text, int maxWidth,
                             const std::function<int(const std::string&)>& width);
