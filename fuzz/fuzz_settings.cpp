// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the settings store as its file: every reader of
// it must end with values, and what is saved from them must read back the same.
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *tempDir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    tempDir = new QTemporaryDir;
    SettingsStore::setFolder(tempDir->path());
    QDir().mkpath(QFileInfo(SettingsStore::filePath()).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile f(SettingsStore::filePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const AppSettings app = SettingsStore::loadAppSettings();
    double top = 0, left = 0;
    SettingsStore::loadOffsets(&top, &left);
    for (const QString &name : SettingsStore::formatNames())
        (void)SettingsStore::loadFormat(name);
    SettingsStore::saveAppSettings(app);
    if (!(SettingsStore::loadAppSettings() == app))
        std::abort(); // what was saved reads back as it was
    return 0;
}
