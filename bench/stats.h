/*
 * Reduces a series of measurements to its median, lowest and highest value, and prints these and
 * the verdicts on targets as aligned lines on standard output.
 */
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The median of a series of runs and its range, as the benchmarks print them.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread spreadOf(std::vector<double> runs)
{
    if (runs.empty())
        return {};
    std::ranges::sort(runs);
    const std::size_t n = runs.size();
    // An even count takes the mean of the middle two: sorted 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    const double median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    return {median, runs.front(), runs.back()};
}

inline void printSpread(const char *what, const Spread &spread, const char *unit, int decimals)
{
    std::printf("  %-28s %*.*f %s  [%.*f .. %.*f]\n", what, 9, decimals, spread.median, unit,
                decimals, spread.low, decimals, spread.high);
}

inline void printTarget(const char *what, bool met)
{
    std::printf("target %-56s %s\n", what, met ? "met" : "NOT met");
}
