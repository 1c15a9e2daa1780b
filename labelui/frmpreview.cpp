// SPDX-License-Identifier: GPL-2.0-or-later
#include "frmpreview.h"

#include "previewsurface.h"
#include "statuspanel.h"
#include "units.h"
#include "windowplacement.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Shows one page of a print preview at a time and hands the printing back to its owner. A change
// of page, zoom or preview ends in redraw, which works out the resolution and asks the preview for
// a page image only when the kept one no longer fits. setPreview and showPage drop that image to
// force a new one. Without a preview the window has no pages, and its print button is off.
const QString kWindowName = QStringLiteral("frmPreview");
}

frmPreview::frmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setModal(true);

    const auto button = [this](const QString &text, const char *name, const QString &accessible) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(accessible);
        // With no auto-default button, Enter neither prints nor closes by accident.
        b->setAutoDefault(false);
        return b;
    };
    cmdPrevPage = button(QStringLiteral("< &vorige Seite"), "cmdPrevPage", QStringLiteral("vorige Seite"));
    cmdNextPage = button(QStringLiteral("&nächste Seite >"), "cmdNextPage", QStringLiteral("nächste Seite"));
    cmdPrint = button(QStringLiteral("&drucken"), "cmdPrint", QStringLiteral("drucken"));
    cmdPrint->setToolTip(QStringLiteral("die gezeigten Seiten drucken"));
    cmdClose = button(QStringLiteral("&schließen"), "cmdClose", QStringLiteral("schließen"));

    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    makeValueLabel(lblPage, QStringLiteral("Seite"));
    lblPage->setAlignment(Qt::AlignCenter);
    lblPage->setMinimumWidth(lblPage->fontMetrics().horizontalAdvance(QStringLiteral("Seite 0000 von 0000")));

    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setAccessibleName(QStringLiteral("Zoom"));
    // The order must match the Zoom enum, because the index is cast to it and back.
    cmbZoom->addItems({QStringLiteral("ganze Seite"), QStringLiteral("Seitenbreite"), QStringLiteral("100 %")});

    picPage = new QLabel;
    picPage->setObjectName(QStringLiteral("picPage"));
    picPage->setAccessibleName(QStringLiteral("Seite"));
    picPage->setAlignment(Qt::AlignCenter);
    cspPage = new QScrollArea(this);
    cspPage->setObjectName(QStringLiteral("cspPage"));
    cspPage->setAccessibleName(QStringLiteral("Seitenansicht"));
    cspPage->setWidget(picPage);
    // The label fills the view when the page is smaller, so its centring takes effect; a larger
    // page gets scroll bars.
    cspPage->setWidgetResizable(true);
    cspPage->setAlignment(Qt::AlignCenter);
    cspPage->setBackgroundRole(QPalette::Dark);

    auto *bar = new QHBoxLayout;
    bar->addWidget(cmdPrevPage);
    bar->addWidget(lblPage);
    bar->addWidget(cmdNextPage);
    bar->addSpacing(12);
    bar->addWidget(cmbZoom);
    bar->addStretch(1);
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(cspPage, 1);

    connect(cmdPrevPage, &QPushButton::clicked, this, &frmPreview::cmdPrevPage_clicked);
    connect(cmdNextPage, &QPushButton::clicked, this, &frmPreview::cmdNextPage_clicked);
    // Only a user's choice emits activated, so the index set in setZoom does not call back here.
    connect(cmbZoom, &QComboBox::activated, this, &frmPreview::cmbZoom_activated);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPreview::cmdPrint_clicked);
    connect(cmdClose, &QPushButton::clicked, this, &frmPreview::cmdClose_clicked);
    // Paging keys turn pages wherever the focus is, as in other viewers.
    const auto key = [this](QKeySequence k, auto action) {
        auto *s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(pageCount() - 1); });

    QSize size(800, 900);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        // At most nine tenths of the free screen: 1280 x 800 gives 900 x 720.
        size = QSize(std::min(900, g.width() * 9 / 10), std::min(1000, g.height() * 9 / 10));
    }
    // The size the user last gave it.
    size = storedWindowSize(kWindowName, size).expandedTo(minimumSizeHint());
    resize(size);
}

frmPreview::~frmPreview() = default;

void frmPreview::setPreview(std::shared_ptr<const PreviewSurface> preview)
{
    m_preview = std::move(preview);
    m_page = 0;
    // redraw reuses this image at an unchanged resolution and would go on showing the old
    // preview's page.
    m_shown = QImage();
    redraw();
}

int frmPreview::pageCount() const { return m_preview ? m_preview->pageCount() : 0; }

void frmPreview::showPage(int index)
{
    // Requests beyond the ends stop there, so callers pass m_page - 1 or m_page + 1 unchecked: of
    // 5 pages, index 5 gives 4. With no pages the upper bound is held at 0, since std::clamp needs
    // it not below the lower one.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    m_shown = QImage();
    redraw();
}

void frmPreview::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    cmbZoom->setCurrentIndex(int(zoom));
    redraw();
}

void frmPreview::cmdPrevPage_clicked() { showPage(m_page - 1); }
void frmPreview::cmdNextPage_clicked() { showPage(m_page + 1); }
void frmPreview::cmbZoom_activated(int index) { setZoom(Zoom(std::clamp(index, 0, 2))); }

void frmPreview::cmdPrint_clicked()
{
    // Copied first and run after the window has closed, so the action no longer depends on what
    // this window holds.
    const std::function<void()> print = m_print;
    accept();
    if (print)
        print();
}

void frmPreview::cmdClose_clicked() { reject(); }

void frmPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // At 100 % the resolution does not depend on the window's size.
    if (m_zoom != Actual)
        redraw();
}

void frmPreview::showEvent(QShowEvent *e)
{
    if (!m_placed) {
        placeWindowFromStore(this, kWindowName);
        m_placed = true;
    }
    QDialog::showEvent(e);
    // The fitting zooms need the view's size, which may be settled only once the window is shown.
    redraw();
}

void frmPreview::hideEvent(QHideEvent *e)
{
    // accept and reject both hide the window, so position and size are stored either way.
    if (m_placed) {
        storeWindowPlacement(this, kWindowName);
        storeWindowSize(this, kWindowName);
    }
    QDialog::hideEvent(e);
}

void frmPreview::redraw()
{
    const int n = pageCount();
    lblPage->setText(n == 0 ? QStringLiteral("keine Seite") : QStringLiteral("Seite %1 von %2").arg(m_page + 1).arg(n));
    cmdPrevPage->setEnabled(m_page > 0);
    cmdNextPage->setEnabled(m_page + 1 < n);
    cmdPrint->setEnabled(n > 0);
    if (n == 0) {
        picPage->clear();
        return;
    }
    // The screen's pixels per mm at 100 %; the fitting zooms follow the window.
    const QSizeF paper = m_preview->paperSize();
    const double screenDpi = screenPixelsPerMm() * kMmPerInch;
    // Eight pixels are held back so that a fitted page does not bring up scroll bars.
    const QSize view = cspPage->viewport()->size() - QSize(8, 8);
    // Example: paper of 210 x 297 mm in a view of 827 x 900 pixels. The width allows 827 / 8.27 =
    // 100 dpi, the height 900 / 11.69 = 77; FitWidth takes 100, FitPage the smaller 77.
    double dpi = screenDpi;
    if (m_zoom == FitWidth)
        dpi = view.width() / (paper.width() / kMmPerInch);
    else if (m_zoom == FitPage)
        dpi = std::min(view.width() / (paper.width() / kMmPerInch), view.height() / (paper.height() / kMmPerInch));
    // Keeps the image drawable in a tiny window and its size bounded on small paper.
    dpi = std::clamp(dpi, 10.0, 600.0);
    // Changes of up to half a dpi are ignored: a page drawn at 100 is kept at 100.4 and drawn anew
    // at 101.
    if (m_shown.isNull() || std::abs(dpi - m_shownDpi) > 0.5) {
        // Only this page is drawn, and only now.
        m_shown = m_preview->renderPage(m_page, dpi);
        m_shownDpi = dpi;
    }
    picPage->setPixmap(QPixmap::fromImage(m_shown));
}
