// ui/EditChecks.h — reading numbers typed into dialog edits and the texts that refuse
// them (no wx).
//
// An edit is read the way the dialog framework reads its edits: blanks (spaces, tabs)
// around the value are allowed, anything else after it is not. A text that is no number
// is refused with "Please enter an integer." / "Please enter a number.", a number outside
// the dialog's limits (inclusive) with "Please enter an integer between %d and %d." /
// "Please enter a number between %g and %g.".
#pragma once

#include <string>

inline constexpr const char* kNotAnIntegerMessage = "Please enter an integer.";
inline constexpr const char* kNotANumberMessage = "Please enter a number.";

// "Please enter an integer between <low> and <high>." with the limits as "%d".
std::string IntegerRangeMessage(long long low, long long high);
// "Please enter a number between <low> and <high>." with the limits as "%g".
std::string NumberRangeMessage(double low, double high);

// An optional sign and decimal digits, nothing else. A value beyond the range of
// long long comes back clamped to it, so a range check still refuses it.
bool ParseIntegerEdit(const std::string& text, long long* value);
// An optional sign, then a decimal number with optional exponent, or "inf" / "nan"
// ("C" locale whatever the user's locale is). A number too large for a double is refused.
bool ParseNumberEdit(const std::string& text, double* value);

// Parse and range check together; on success `value` is set and `message` left alone,
// otherwise `value` is left alone and `message` holds the refusal. An integer that does
// not fit an int is no integer at all, as the framework reads edits into ints; a
// not-a-number value is outside every range.
bool ReadIntegerEdit(const std::string& text, int low, int high, int* value, std::string* message);
bool ReadNumberEdit(const std::string& text, double low, double high, double* value, std::string* message);
