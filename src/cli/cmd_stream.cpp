#include "cli_commands.h"

#include <cstdio>

namespace koruvan::cli {

int runStream(const QStringList &)
{
    std::fputs("koruvan-cli stream: not available yet\n", stderr);
    return 2;
}

} // namespace koruvan::cli
