// spl/ScaleSteps.h — stepping a graph scale through a table of ranges, as the meters'
// Range and Top spins do.
#pragma once

#include <cstddef>

// The first entry strictly above `value` (the last entry when none is).
template <typename T, std::size_t N>
T NextLargerEntry(T value, const T (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] > value)
            return table[i];
    return table[N - 1];
}

// The last entry strictly below `value` (the first entry when none is).
template <typename T, std::size_t N>
T NextSmallerEntry(T value, const T (&table)[N]) {
    for (std::size_t i = N; i-- > 0;)
        if (table[i] < value)
            return table[i];
    return table[0];
}
