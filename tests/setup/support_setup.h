// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A settings dialog over a fresh document, as the designer has them at start-up,
// with prompts that record instead of showing.

#include "frmlblsetup.h"
#include "labeldocument.h"
#include "numberfield.h"
#include "settings.h"
#include "userprompts.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The store in a temporary folder, German number forms.
inline void setupTestEnvironment(const QTemporaryDir &dir)
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsStore::setFolder(dir.path());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

inline void clearStore() { QFile::remove(SettingsStore::filePath()); }

struct SetupFixture {
    LabelDocument doc;
    AppSettings settings = SettingsStore::loadAppSettings();
    RecordingPrompts prompts;
    bool labelShown = false;
    std::unique_ptr<frmLBLSetup> dlg; // last: goes before what it refers to

    SetupFixture()
    {
        doc.modify<TextObject>(0, [&](TextObject &e) { e.FontName = settings.Font; });
        dlg = std::make_unique<frmLBLSetup>(doc, settings, prompts, nullptr);
        dlg->setLabelShownProbe([this] { return labelShown; });
    }

    // Shows the dialog as the active window, so focus moves as a user moves it.
    bool show()
    {
        dlg->show();
        dlg->activateWindow();
        return QTest::qWaitForWindowActive(dlg.get());
    }

    // Types text into a number field and leaves it with the Tab key.
    void typeAndLeave(int index, const QString &text)
    {
        NumberField *f = dlg->txtValue(index);
        dlg->regSetUp()->setCurrentWidget(f->parentWidget());
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
};
