#include "cli_commands.h"

#include <cstdio>

namespace koruvan::cli {

int runNc(const QStringList &)
{
    std::fputs("koruvan-cli nc: not available yet\n", stderr);
    return 2;
}

} // namespace koruvan::cli
