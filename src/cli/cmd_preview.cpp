#include "cli_commands.h"

#include <cstdio>

namespace koruvan::cli {

int runPreview(const QStringList &)
{
    std::fputs("koruvan-cli preview: not available yet\n", stderr);
    return 2;
}

} // namespace koruvan::cli
