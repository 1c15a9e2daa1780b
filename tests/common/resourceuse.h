// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What this test process has used so far, for bounds that do not depend on
// the machine's speed: peak memory and processor time.

#include <QtGlobal>

#include <sys/resource.h>

inline qint64 peakMemoryMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

inline qint64 processorMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Makes a runaway allocation fail instead of swapping the machine (not under
// AddressSanitizer, whose shadow memory lies far beyond any such limit).
inline void limitAddressSpaceGb(int gb)
{
#if !defined(__SANITIZE_ADDRESS__)
    rlimit mem{rlim_t(gb) << 30, rlim_t(gb) << 30};
    setrlimit(RLIMIT_AS, &mem);
#else
    Q_UNUSED(gb);
#endif
}
