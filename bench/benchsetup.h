// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every benchmark does around making its application: the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, and settings in a folder of
// the run's own, never the user's.
#include "settings.h"

#include <QStandardPaths>
#include <QString>

namespace bench {

// Before the application is made.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Once the application is made.
inline void keepSettingsIn(const QString &folder)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsStore::setFolder(folder);
}

} // namespace bench
