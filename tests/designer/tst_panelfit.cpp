// SPDX-License-Identifier: GPL-2.0-or-later
// Every property panel, in each state its kind can show, fits the designer's
// start width: no control cut off by its parent, none over another, none
// smaller than its text needs, no toolbar button pushed into an overflow menu,
// and the panel clear of the label view. Run once at each screen scale.
#include "support_window.h"

#include "objectpanel.h"
#include "panelarea.h"
#include "textblock.h"

#include <QAction>
#include <QGroupBox>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <zint.h>

namespace {

// The rectangle is in the parent's coordinates, as geometry() gives it, so a fault line can be set
// beside the parent's own size. A slider 120 wide and 22 high at (4,10) ends in "(4,10 120x22)".
QString describe(const QWidget *w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 %2 (%3,%4 %5x%6)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// A container whose children the check walks into; other controls draw their parts themselves.
bool isContainer(const QWidget *w) { return w->layout() || qobject_cast<const QToolBar *>(w); }

// QToolBar hides the button of an action that has no room, so a visible action without a visible
// button has gone into the overflow menu. Hidden actions and separators are skipped, since a panel
// may leave out a button on purpose.
void checkToolbar(const QToolBar *bar, QStringList &faults)
{
    for (QAction *a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QWidget *b = bar->widgetForAction(a);
        if (!b || !b->isVisible())
            faults << QStringLiteral("%1: \"%2\" only in the overflow menu").arg(describe(bar), a->text());
    }
    // Qt gives its internal extension button this object name. The search stays with direct
    // children, so a tool bar nested deeper answers for itself when checkChildren reaches it.
    if (const auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
        if (more->isVisible())
            faults << describe(bar) + QStringLiteral(": overflow button shown");
}

// Appends to faults and goes down into containers, without stopping at the first fault. The
// widgets must be shown and laid out before the call, as hidden ones are passed over and the
// geometry is taken as it stands.
void checkChildren(const QWidget *parent, QStringList &faults)
{
    if (const auto *bar = qobject_cast<const QToolBar *>(parent))
        checkToolbar(bar, faults);
    QList<const QWidget *> kids;
    // children() also holds layouts, actions and other objects that are not widgets, hence the
    // cast. Child windows such as popups are left out because their geometry is in screen
    // coordinates.
    for (const QObject *o : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && !w->isWindow() && w->isVisible())
            kids.append(w);
    }
    // contentsRect() and the children's geometry() share the parent's coordinates, so they compare
    // directly, and a child lying on the parent's frame margin counts as cut off.
    const QRect inside = parent->contentsRect();
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const QWidget *w = kids[i];
        if (!inside.contains(w->geometry()))
            faults << QStringLiteral("%1 cut off by %2").arg(describe(w), describe(parent));
        // A widget without a recommendation returns an invalid size hint, which would otherwise
        // compare as -1 by -1.
        const QSize need = w->minimumSizeHint();
        if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
            faults << QStringLiteral("%1 smaller than it needs (%2x%3)").arg(describe(w)).arg(need.width()).arg(need.height());
        // Starting at i + 1 reports each pair once. Edges that touch are no overlap: a control
        // covering x 0 to 9 and one starting at 10 do not intersect.
        for (qsizetype j = i + 1; j < kids.size(); ++j)
            if (w->geometry().intersects(kids[j]->geometry()))
                faults << QStringLiteral("%1 over %2").arg(describe(w), describe(kids[j]));
        if (isContainer(w))
            checkChildren(w, faults);
    }
}

} // namespace

// Each data row builds its own window, puts one element on the label, opens its panel and gathers
// the faults. Qt Test runs the function ending in _data first and then the test once per row.
class TestPanelFit : public DesignerTestCase {
    Q_OBJECT

private slots:
    // The meaning of variant depends on the kind: for a picture 1 means enlarged, for a barcode it
    // is the Zint symbology number, and the other kinds ignore it.
    void panelsFitTheStartWidth_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("variant");
        QTest::newRow("Text") << int(KindText) << 0;
        QTest::newRow("Bild") << int(KindPicture) << 0;
        QTest::newRow("Bild vergrößert") << int(KindPicture) << 1;
        QTest::newRow("Hintergrundbild") << int(KindBackground) << 0;
        QTest::newRow("Linie") << int(KindLine) << 0;
        QTest::newRow("Rahmen") << int(KindFrame) << 0;
        QTest::newRow("Code 128") << int(KindBarcode) << BARCODE_CODE128;
        QTest::newRow("QR Code") << int(KindBarcode) << BARCODE_QRCODE;
        QTest::newRow("Data Matrix") << int(KindBarcode) << BARCODE_DATAMATRIX;
        QTest::newRow("Textblock") << int(KindBlock) << 0;
    }
    void panelsFitTheStartWidth()
    {
        QFETCH(int, kind);
        QFETCH(int, variant);
        // Logged so that a failure in one of the scaled runs tells which scale it belongs to.
        qInfo("screen scale %.2f", QGuiApplication::primaryScreen()->devicePixelRatio());
        // The window at the size it starts with, as the user first sees it.
        m_win = std::make_unique<TestWindow>(&m_prompts, &m_pickers);
        m_win->startUp(writeSampleLabel(m_files.filePath(QStringLiteral("l.LBL")), 70, 37));
        m_win->show();
        // Sizes are final only once the window is on screen, so nothing is measured before this.
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
        LabelDocument &d = m_win->document();
        const QString picture = QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp");
        // Index 0 stays as it is for the background; the other cases replace it with the index of
        // the element they add.
        ElementRef ref{ElementKind(kind), 0};
        switch (kind) {
        case KindText: ref.index = addText(d, QPointF(2, 2)); break;
        case KindPicture:
            ref.index = addPicture(d, picture, QPointF(2, 2));
            // Stretch goes with the changed size: 2.5 times the natural width and height is what
            // the panel shows as zoom 2.5.
            if (variant == 1)
                d.modify<PictureObject>(ref.index, [](PictureObject &p) {
                    p.Stretch = true;
                    p.Width *= 2.5f;
                    p.Height *= 2.5f;
                });
            break;
        case KindBackground:
            d.modifyBackground([&](PictureObject &p) { p.FileName = picture; });
            break;
        case KindLine: ref.index = addLine(d, QLineF(2, 2, 20, 2)); break;
        case KindFrame: ref.index = addFrame(d, QRectF(2, 2, 20, 10)); break;
        case KindBarcode: ref.index = addBarcode(d, QRectF(2, 2, 30, 30), QStringLiteral("12345678"), variant); break;
        case KindBlock:
            ref.index = d.NewElement(KindBlock);
            d.modify<TextBlockObject>(ref.index, [](TextBlockObject &b) { b.Lines = {QStringLiteral("Muster")}; });
            break;
        }
        // The element must be current before the panel is asked for. processEvents() then lets
        // posted layout requests run, so the geometry read below is the settled one.
        m_win->editState().setCurrent(ref);
        m_win->ShowObjectPanel();
        QCoreApplication::processEvents();

        // The background has no panel of its own here; it is shown in the picture panel.
        ObjectPanel *panel = m_win->panels().panel(kind == KindBackground ? KindPicture : kind);
        QVERIFY(panel && panel->isVisible());
        QStringList faults;
        const QWidget *client = panel->parentWidget();
        if (!client->rect().contains(panel->geometry()))
            faults << describe(panel) + QStringLiteral(" wider than the window");
        const QSize need = panel->minimumSizeHint();
        if (panel->width() < need.width() || panel->height() < need.height())
            faults << QStringLiteral("%1 smaller than it needs (%2x%3)").arg(describe(panel)).arg(need.width()).arg(need.height());
        // The label view and its rulers start below the panel.
        for (const QObject *o : client->children()) {
            // Other object panels are skipped, since they are panels themselves and not part of
            // what lies below.
            const auto *w = qobject_cast<const QWidget *>(o);
            if (w && w != panel && w->isVisible() && !qobject_cast<const ObjectPanel *>(w)
                && w->geometry().intersects(panel->geometry()))
                faults << QStringLiteral("%1 over %2").arg(describe(panel), describe(w));
        }
        checkChildren(panel, faults);
        // The faults are joined into one message, so a single run lists the lot for that row.
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(u'\n')));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// meta-object to be built.
QTEST_MAIN(TestPanelFit)
#include "tst_panelfit.moc"
