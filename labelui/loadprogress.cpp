// SPDX-License-Identifier: GPL-2.0-or-later
#include "loadprogress.h"

#include "windowplacement.h"
#include "windowrole.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Shows loading progress in a small non-modal window. A run goes start, setValue as often as
// needed, finish; finish only hides the window, so start can use it again.
LoadProgressWindow::LoadProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    useWindowRole();
    setObjectName(QStringLiteral("frmLoadProgress"));
    setWindowTitle(QStringLiteral("Label wird geladen"));
    setWindowModality(Qt::NonModal);
    setCursor(Qt::WaitCursor);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("metLoad"));
    m_bar->setAccessibleName(QStringLiteral("Label wird geladen"));
    m_bar->setTextVisible(false);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_bar);
    setFixedSize(320, 56);
}

void LoadProgressWindow::start(int maximum)
{
    // A maximum of 0 or less gives the range 0 to 0, which Qt draws as a busy bar.
    m_bar->setRange(0, qMax(0, maximum));
    m_bar->setValue(0);
    if (!isVisible()) {
        placeAtOneThird(this);
        show();
    }
    // Lets the window paint before loading goes on, while holding back clicks and keys.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LoadProgressWindow::setValue(int value)
{
    // With a maximum of 100, 120 becomes 100.
    const int v = qBound(m_bar->minimum(), value, m_bar->maximum());
    if (v == m_bar->value())
        return;
    m_bar->setValue(v);
}

void LoadProgressWindow::finish()
{
    hide();
}
