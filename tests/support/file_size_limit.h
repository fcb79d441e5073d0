#pragma once
// A full disk made for real: the work runs in a forked child whose files may not grow past a
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails with EFBIG instead of killing it).

#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace koruvan::testing {

struct LimitedRun
{
    bool exited = false;  // the child ended normally
    bool result = false;  // what work returned
    QStringList messages; // the messages the child showed
};

// Runs work in the child with the recording platform; the parent sees its result and messages.
LimitedRun runWithFileSizeLimit(off_t limitBytes, const std::function<bool()> &work);

} // namespace koruvan::testing
