#pragma once

#include <QtGlobal>

// Every fixed duration of the program, in milliseconds, in one place.
namespace Durations {
inline constexpr qint64 SessionLifetime = 20LL * 24 * 60 * 60 * 1000; // a stored login counts this long
inline constexpr int AccountCallTimeout = 15'000;
inline constexpr int TitleRequestTimeout = 20'000;
inline constexpr int StartCheckTimeout = 5'000; // website and update manifest, each
inline constexpr int StoreStartLimit = 5'000; // all of start-up's waits on the secure store together
inline constexpr int ThemeAnimation = 200;
inline constexpr int PageSlide = 300;
inline constexpr int SnackBar = 4'000;
inline constexpr int PlayerNotice = 2'000; // a short notice over the video (the subtitle delay)
inline constexpr int StartPulse = 2'000; // each way
inline constexpr int CarouselAdvance = 4'000;
inline constexpr int VerificationCountdown = 300'000;
inline constexpr int HomeMinimumLoading = 5'000;
inline constexpr int WatchlistMinimumLoading = 3'000;
inline constexpr int TitleMinimumLoading = 2'000;
inline constexpr int ProfileMinimumLoading = 5'000;
}
