// The growing wait after wrong passwords: the first three failures of a process each cost the
// base delay, every one after that twice the one before, up to a ceiling. A lock that takes
// guesses for hours so allows a few hundred of them, not thousands.
#pragma once

inline constexpr unsigned BackoffFreeFailures = 3;
inline constexpr unsigned BackoffCeilingMs = 30000;

// The wait after the failure-th failed try (counted from 1) when a single failure costs baseMs.
// A base of 0 stays 0; a base above the ceiling is kept as it is.
unsigned BackoffDelayMs(unsigned baseMs, unsigned failure);
