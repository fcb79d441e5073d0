#pragma once
// The file operations as the program's windows run them: the dialog's answer taken from the
// recording platform, the file work, and the outcome's message shown, so a test can check
// what the user is told.

#include "canvas/design_files.h"
#include "platform/platform.h"
#include "support/temp_home.h"

namespace koruvan::testing {

template <typename Outcome>
Outcome shown(Outcome outcome)
{
    if (!outcome.message.isEmpty())
        platform().showMessage(outcome.message);
    return outcome;
}

inline FileOutcome saveDesign(const SealCanvas &canvas)
{
    return shown(saveDesignFile(canvas, platform().saveFileName(designFileFilter())));
}

inline FileReadResult openDesign(SealCanvas &canvas)
{
    return shown(openDesignFile(canvas, platform().openFileName(designFileFilter())));
}

inline StartupLoad startup(SealCanvas &canvas, const std::function<void()> &composeDefault,
                           FileReadResult *result = nullptr)
{
    QStringList messages;
    const StartupLoad load = startupLoad(canvas, testHome(), composeDefault, result, &messages);
    for (const QString &message : messages)
        platform().showMessage(message);
    return load;
}

} // namespace koruvan::testing
