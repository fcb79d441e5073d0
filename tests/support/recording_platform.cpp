/*
 * Serves both file dialogs from scripted lists: each call logs its filter and takes the front
 * name, or returns an empty one.
 */
#include "support/recording_platform.h"

namespace koruvan::testing {

QString RecordingPlatform::openFileName(const QString &filter)
{
    dialogFilters << filter;
    return openFileNames.isEmpty() ? QString() : openFileNames.takeFirst();
}

QString RecordingPlatform::saveFileName(const QString &filter)
{
    dialogFilters << filter;
    return saveFileNames.isEmpty() ? QString() : saveFileNames.takeFirst();
}

} // namespace koruvan::testing
