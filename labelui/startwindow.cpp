// SPDX-License-Identifier: GPL-2.0-or-later
#include "startwindow.h"

#include "resources.h"
#include "windowplacement.h"
#include "windowrole.h"
#include "windowstyle.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

// Builds the whole start window in its constructor: a white background, the picture above the
// program name and version, then size and position. Showing and closing it is left to the caller.
StartWindow::StartWindow(const QString &version, QWidget *parent)
    : QWidget(parent, Qt::WindowStaysOnTopHint)
{
    makeTitleOnlyWindow(this, TitleOnlyFrame::Tool);
    useWindowRole();
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("V ") + version);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Must come before the icon is loaded, or its ":/labelui/" path may not be found.
    initLabelUiResources();
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgStart"));
    picture->setAccessibleName(QStringLiteral("Vellora"));
    picture->setPixmap(QIcon(QStringLiteral(":/labelui/vellora.svg")).pixmap(128, 128));
    picture->setAlignment(Qt::AlignCenter);
    auto *name = new QLabel(QStringLiteral("Vellora ") + version, this);
    name->setObjectName(QStringLiteral("lblStart"));
    name->setAlignment(Qt::AlignCenter);
    QFont f = name->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    name->setFont(f);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(picture);
    lay->addWidget(name);
    setFixedSize(260, 200);
    // Comes after the fixed size because the spot depends on it: on a 1920 x 1080 screen, without
    // frame, x is (1920 - 260) / 3 = 553.
    placeAtOneThird(this);
}
