// SPDX-License-Identifier: GPL-2.0-or-later
// How hard the pages of a PDF are compressed. Qt's PDF writer deflates every page
// at zlib's default level (6) and offers no setting for it; level 3 compresses a
// page in about half the time for a file about a fifth larger, and deflating is
// the larger part of a job's time once labels carry codes. So the programs define
// zlib's entry themselves: the executable's definition is the one the dynamic
// linker binds Qt's call to. A caller asking for a level of its own keeps it.
#include <zlib.h>

extern "C" int deflateInit_(z_streamp strm, int level, const char *version, int stream_size)
{
    constexpr int kPageLevel = 3;
    if (level == Z_DEFAULT_COMPRESSION)
        level = kPageLevel;
    // zlib's own defaults for the rest: a 32 KiB window, memory level 8.
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, stream_size);
}
