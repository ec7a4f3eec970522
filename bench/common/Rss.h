#pragma once

// Peak memory of the running process, for the benchmarks' reports.

#include <sys/resource.h>

namespace ulvex::bench {

// Peak resident set size so far, in KB.
inline long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace ulvex::bench
