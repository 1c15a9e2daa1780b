// SPDX-License-Identifier: GPL-2.0-or-later
// MainWindow: the autosave file, written by the timer and, with changes not
// yet saved, when the window closes; the next start names that copy.
#include "mainwindow.h"

#include "labelfile.h"
#include "settings.h"
#include "userprompts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>

#include <memory>

namespace {

const QString kRecoverySection = QStringLiteral("General");
const QString kRecoveryKey = QStringLiteral("RecoveryCopy");

} // namespace

QString MainWindow::autosavePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/@VELLORA.LBL");
}

QString recoveryNoticeText(const QString &path)
{
    return QStringLiteral("Ungespeicherte Änderungen vom letzten Schließen gesichert in ")
        + QDir::toNativeSeparators(path);
}

bool MainWindow::writeAutosave(QString *error)
{
    const QString path = autosavePath();
    m_prompts->setWaitCursor(true);
    QDir().mkpath(QFileInfo(path).absolutePath());
    blockAutosave(true);
    const bool ok = writeLabelFile(m_doc, path, error, OutputName::Made);
    blockAutosave(false);
    m_prompts->setWaitCursor(false);
    return ok;
}

void MainWindow::autosaveTick()
{
    if (!m_actions.value(QStringLiteral("Save"))->isEnabled() || m_autosaveBlocked > 0)
        return;
    QString error;
    if (writeAutosave(&error)) {
        m_lastAutosaveError.clear();
        return;
    }
    // Tell once per kind of failure, not every minute.
    if (error == m_lastAutosaveError && !error.isEmpty())
        return;
    m_lastAutosaveError = error.isEmpty() ? QStringLiteral("?") : error;
    QString text = QStringLiteral("Die automatische Sicherung nach ") + QDir::toNativeSeparators(autosavePath())
        + QStringLiteral(" ist fehlgeschlagen.");
    if (!error.isEmpty())
        text += QStringLiteral("\r\n") + error;
    m_prompts->message(QStringLiteral("Fehler beim Speichern"), text, MsgIcon::Exclamation, MsgButtons::Ok);
}

void MainWindow::markSaved() { m_savedState = m_doc.state(); }

bool MainWindow::hasUnsavedChanges() const
{
    return m_actions.value(QStringLiteral("Save"))->isEnabled() && m_doc.state() != m_savedState;
}

bool MainWindow::keepUnsavedWork()
{
    if (!hasUnsavedChanges())
        return true;
    QString error;
    if (writeAutosave(&error)) {
        SettingsStore::write(kRecoverySection, kRecoveryKey, autosavePath());
        return true;
    }
    // Without the copy the work would be gone: the window stays open once, so it can be saved elsewhere.
    if (m_closeRefused)
        return true;
    m_closeRefused = true;
    QString text = QStringLiteral("Die ungespeicherten Änderungen konnten nicht nach ")
        + QDir::toNativeSeparators(autosavePath()) + QStringLiteral(" gesichert werden.");
    if (!error.isEmpty())
        text += QStringLiteral("\r\n") + error;
    text += QStringLiteral("\r\nDas Fenster bleibt offen, damit das Label gespeichert werden kann; "
                           "erneutes Schließen verwirft die Änderungen.");
    m_prompts->message(QStringLiteral("Fehler beim Speichern"), text, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

void MainWindow::showRecoveryNotice()
{
    const QString path = SettingsStore::read(kRecoverySection, kRecoveryKey);
    if (path.isEmpty())
        return;
    SettingsStore::removeKey(kRecoverySection, kRecoveryKey); // said once
    if (!QFileInfo(path).isFile())
        return;
    QStatusBar *bar = statusBar();
    // Said in the status bar even when it is switched off: shown for as long as the text stands.
    if (bar->isHidden()) {
        bar->show();
        auto gone = std::make_shared<QMetaObject::Connection>();
        *gone = connect(bar, &QStatusBar::messageChanged, this, [this, bar, gone](const QString &text) {
            if (!text.isEmpty())
                return;
            disconnect(*gone);
            if (m_settings.Statusbar == 0)
                bar->hide();
        });
    }
    bar->showMessage(recoveryNoticeText(path), RecoveryNoticeMs);
}
