// SPDX-License-Identifier: GPL-2.0-or-later
#include "frmpstatus.h"

#include "statuspanel.h"
#include "windowstyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Width for the caption in the title bar: in the desktop's title font, which window
// managers often draw bold and a little larger, beside the window icon and the
// buttons that a window manager ignoring the hints still draws (six font heights).
static int titleRoom(const QWidget &w)
{
    // The name only selects the class-specific font; where none is registered, Qt returns the
    // default application font.
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    const QFontMetrics fm(f);
    return fm.horizontalAdvance(w.windowTitle()) + 6 * fm.height();
}

frmPStatus::frmPStatus(QWidget *parent)
    : QDialog(parent)
{
    makeTitleOnlyWindow(this, TitleOnlyFrame::Tool);
    setObjectName(QStringLiteral("frmPStatus"));
    setWindowTitle(QStringLiteral("Label werden gedruckt..."));
    setModal(false);

    lblPrinter = new QLabel(this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    lblPrinter->setAlignment(Qt::AlignCenter);
    makeValueLabel(lblPrinter, QStringLiteral("Drucker"));

    met1 = new QProgressBar(this);
    met1->setObjectName(QStringLiteral("met1"));
    // A range of 0 to 0 would make Qt draw a busy indicator, so an idle bar gets 0 to 1.
    met1->setRange(0, 1);
    met1->setValue(0);
    met1->setAccessibleName(QStringLiteral("Fortschritt"));
    // Needs the window title set above. With the fixed-size layout the bar's minimum also widens
    // the window: a title needing 300 pixels gives 300, one needing 200 gives 260.
    met1->setMinimumWidth(qMax(260, titleRoom(*this)));

    lblLabel = new QLabel(this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setAlignment(Qt::AlignCenter);
    makeValueLabel(lblLabel, QStringLiteral("Labeldatei"));

    cmdCancel = new QPushButton(QStringLiteral("Druck abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(QStringLiteral("Druck abbrechen"));
    cmdCancel->setDefault(true);
    cmdCancel->setAutoDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPStatus::cmdCancel_clicked);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblPrinter);
    lay->addWidget(met1);
    lay->addWidget(lblLabel);
    lay->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    // The window follows its contents' size hint, so the user cannot resize it and a long name
    // widens it.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Gives width() and height() their laid-out values before the centring below, which is done
    // just once.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void frmPStatus::setPrinterName(const QString &name) { lblPrinter->setText(name); }
void frmPStatus::setLabelName(const QString &name) { lblLabel->setText(name); }

// Only leaves the mark; the job stops when it polls it. start() and resetProgress() keep the mark,
// so clear it before a new run.
void frmPStatus::cmdCancel_clicked() { m_cancelMark = QStringLiteral("abbrechen"); }

void frmPStatus::resetProgress(int maximum)
{
    met1->setRange(0, qMax(0, maximum));
    met1->setValue(0);
}

// A maximum below the current value makes Qt reset the bar to minimum - 1.
void frmPStatus::setProgressMaximum(int maximum) { met1->setMaximum(qMax(0, maximum)); }

void frmPStatus::stepProgress()
{
    // The qMax lifts a reset bar from -1 to 0, so its first step shows 1, not 0.
    if (met1->value() < met1->maximum())
        met1->setValue(qMax(met1->minimum(), met1->value()) + 1);
}

void frmPStatus::focusCancel() { cmdCancel->setFocus(); }

void frmPStatus::start(int maximum)
{
    resetProgress(maximum);
    show();
}

void frmPStatus::setValue(int value)
{
    // The bar ignores values outside its range; a job may step past it.
    met1->setValue(qBound(met1->minimum(), value, met1->maximum()));
}

// Shares the label with setLabelName(); the later call wins.
void frmPStatus::setStatus(const QString &text) { lblLabel->setText(text); }
void frmPStatus::finish() { hide(); }

// Qt also routes the title bar's close through here, so the window stays until finish() or another
// hide().
void frmPStatus::reject() {}
