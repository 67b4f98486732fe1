// platform/CLocaleText.h — numbers written and read in the "C" locale, whatever the user's
// locale is, for the reports and text files the programs write and read.
#pragma once

#include <string>

// printf into a string with the "C" locale's decimal point.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads a number as "%lg" does, in the "C" locale, from `text` after leading white space;
// `end` receives the first character after it. False when no number is there.
bool CParseNumber(const char* text, double* value, const char** end);
