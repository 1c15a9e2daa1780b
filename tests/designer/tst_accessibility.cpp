// SPDX-License-Identifier: GPL-2.0-or-later
// What a screen reader gets from every window: a name for every control that
// takes the focus, no mnemonic twice, windows announced as windows, the values
// the dialogs show, and the label's elements as children of the label view.
#include "support_window.h"

#include "batchwindow.h"
#include "form1.h"
#include "frmdbsetup.h"
#include "frmlblsetup.h"
#include "frmpreview.h"
#include "frmprint.h"
#include "frmpstatus.h"
#include "frmsheetcatalogue.h"
#include "loadprogress.h"
#include "recordingsurface.h"
#include "settings.h"
#include "startwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// The focusable controls a screen reader meets in the window without a name.
// Qt on Linux names a combo box by its value and reads its caption from the
// label relation, so a combo needs the accessible name (other platforms read
// it) or a caption that labels it.
void collectUnnamed(QAccessibleInterface *a, QWidget *window, QStringList &out)
{
    auto *w = qobject_cast<QWidget *>(a->object());
    if (w && w->window() != window)
        return; // a popup of its own, named where it opens
    // An empty cell of a table is read as empty.
    const bool cell = a->role() == QAccessible::Cell || a->role() == QAccessible::ColumnHeader
        || a->role() == QAccessible::RowHeader;
    if (a->state().focusable && !cell) {
        // A caption showing nothing yet is still read by its description.
        bool named = !a->text(QAccessible::Name).trimmed().isEmpty()
            || (a->role() == QAccessible::StaticText && !a->text(QAccessible::Description).isEmpty());
        if (a->role() == QAccessible::ComboBox)
            named = (w && !w->accessibleName().isEmpty()) || !a->relations(QAccessible::Label).isEmpty();
        if (!named) {
            const QWidget *owner = w;
            for (QAccessibleInterface *p = a; !owner && p; p = p->parent())
                owner = qobject_cast<QWidget *>(p->object());
            out << QStringLiteral("%1 (role %2, %3)")
                       .arg(w ? w->objectName() : QStringLiteral("?"))
                       .arg(int(a->role()))
                       .arg(owner && owner->parentWidget() ? owner->parentWidget()->objectName() : QString());
        }
    }
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface *c = a->child(i))
            collectUnnamed(c, window, out);
}

QStringList unnamedControls(QWidget *window)
{
    QStringList out;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), window, out);
    return out;
}

// Captions whose accessible name would be read instead of the text they show.
QStringList hiddenTexts(QWidget *window)
{
    QStringList out;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // Picture boxes and images (pic, img) show no text.
        if (l->accessibleName().isEmpty() || l->objectName().startsWith(QLatin1String("pic"))
            || l->objectName().startsWith(QLatin1String("img")) || l->buddy())
            continue;
        QString shown = l->text();
        shown.remove(QLatin1Char('&'));
        if (l->accessibleName() != shown)
            out << QStringLiteral("%1 (\"%2\" over \"%3\")").arg(l->objectName(), l->accessibleName(), shown);
    }
    return out;
}

// The mnemonics that act together: the window's visible buttons, captions with
// a buddy, group boxes, tabs and menu titles; then each menu's own entries.
QStringList doubleMnemonics(QWidget *window)
{
    QStringList twice;
    const auto collect = [&twice](const QList<QPair<QString, QString>> &texts, const QString &scope) {
        std::map<QString, QString> seen;
        for (const auto &[text, who] : texts) {
            const QString key = QKeySequence::mnemonic(text).toString().toLower();
            if (key.isEmpty())
                continue;
            if (auto it = seen.find(key); it != seen.end())
                twice << QStringLiteral("%1: %2 in \"%3\" and \"%4\"").arg(scope, key, it->second, who);
            else
                seen.emplace(key, text);
        }
    };
    QList<QPair<QString, QString>> texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts.append({b->text(), b->text()});
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            texts.append({l->text(), l->text()});
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts.append({g->title(), g->title()});
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts.append({t->tabText(i), t->tabText(i)});
        else if (auto *m = qobject_cast<QMenuBar *>(w))
            for (QAction *a : m->actions())
                texts.append({a->text(), a->text()});
    }
    collect(texts, window->objectName());
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        QList<QPair<QString, QString>> entries;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                entries.append({a->text(), a->text()});
        collect(entries, menu->title());
    }
    return twice;
}

} // namespace

class TestAccessibility : public DesignerTestCase {
    Q_OBJECT

    LabelDocument m_doc;
    AppSettings m_settings;
    RecordingSurface m_surface;

    // The window of a row, built as the programs build it.
    std::unique_ptr<QWidget> build(const QString &row)
    {
        if (row.startsWith(QLatin1String("frmMain"))) {
            // The sample's text, line and frame, and one element of each other kind; the
            // row's kind is current, so its panel shows.
            m_win = startDesigner(m_prompts, m_pickers, writeSampleLabel(m_files.filePath("a.LBL")));
            LabelDocument &d = m_win->document();
            addPicture(d, QStringLiteral(FIXTURES_DIR "/pictures/pal1.bmp"), QPointF(30, 2));
            addBarcode(d, QRectF(20, 22, 30, 10));
            const int block = d.NewElement(KindBlock);
            const std::map<QString, ElementRef> current{
                {QStringLiteral("frmMain Text"), {KindText, 1}},     {QStringLiteral("frmMain Bild"), {KindPicture, 1}},
                {QStringLiteral("frmMain Linie"), {KindLine, 1}},    {QStringLiteral("frmMain Rahmen"), {KindFrame, 1}},
                {QStringLiteral("frmMain Code"), {KindBarcode, 1}}, {QStringLiteral("frmMain Textblock"), {KindBlock, block}}};
            if (const auto it = current.find(row); it != current.end())
                m_win->view().selectElement(it->second);
            return nullptr;
        }
        const std::map<QString, std::function<std::unique_ptr<QWidget>()>> windows{
            {QStringLiteral("frmLBLSetup"),
             [&] { return std::make_unique<frmLBLSetup>(m_doc, m_settings, m_prompts, nullptr); }},
            {QStringLiteral("frmSheetCatalogue"),
             [] { return std::make_unique<frmSheetCatalogue>([](const SheetProduct &) { return true; }); }},
            {QStringLiteral("frmPrint"),
             [&] { return std::make_unique<frmPrint>(m_doc, m_settings, m_surface, m_prompts); }},
            {QStringLiteral("frmPreview"), [] { return std::make_unique<frmPreview>(); }},
            {QStringLiteral("frmPStatus"), [] { return std::make_unique<frmPStatus>(); }},
            {QStringLiteral("frmDBSetup"), [&] { return std::make_unique<frmDBSetup>(m_doc, m_prompts); }},
            {QStringLiteral("StartWindow"), [] { return std::make_unique<StartWindow>(QStringLiteral("1.0")); }},
            {QStringLiteral("LoadProgressWindow"), [] { return std::make_unique<LoadProgressWindow>(); }},
            {QStringLiteral("BatchWindow"), [&] { return std::make_unique<BatchWindow>(m_surface, m_prompts); }},
            {QStringLiteral("Form1"), [] { return std::make_unique<Form1>(); }},
        };
        return windows.at(row)();
    }

private slots:
    void everyControlNamedAndReadable_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"frmMain", "frmMain Text", "frmMain Bild", "frmMain Linie", "frmMain Rahmen",
                              "frmMain Code", "frmMain Textblock", "frmLBLSetup", "frmSheetCatalogue", "frmPrint", "frmPreview", "frmPStatus",
                              "frmDBSetup", "StartWindow", "LoadProgressWindow", "BatchWindow", "Form1"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void everyControlNamedAndReadable()
    {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> own = build(window);
        QWidget *w = own ? own.get() : m_win.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QStringList unnamed = unnamedControls(w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        const QStringList hidden = hiddenTexts(w);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
        const QStringList twice = doubleMnemonics(w);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
        // A window is announced as one, never as an anonymous filler.
        const QAccessible::Role role = QAccessible::queryAccessibleInterface(w)->role();
        QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog, qPrintable(QString::number(role)));
    }

    void labelListsItsElements()
    {
        m_win = startDesigner(m_prompts, m_pickers, writeSampleLabel(m_files.filePath("a.LBL")));
        LabelDocument &d = m_win->document();
        const int code = addBarcode(d, QRectF(20, 25.25, 30, 10), QStringLiteral("4711"));
        const int text = addText(d, QPointF(10, 12), QStringLiteral("Firma"));
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(m_win->view().picLbl());
        QCOMPARE(label->text(QAccessible::Name), QStringLiteral("Label"));
        QCOMPARE(label->role(), QAccessible::Canvas);

        // Top to bottom, then left to right.
        struct Child {
            QString name, place;
            bool hitInMiddle; // frames and lines are hit on their edge
        };
        const QList<Child> expected{
            {"Rahmen: Rechteck", "x 1 mm, y 1 mm, 20 mm × 10 mm", false},
            {"Text: Muster", "x 3 mm, y 3 mm, ", true},
            {"Text: Firma", "x 10 mm, y 12 mm, ", true},
            {"Linie: waagerecht", "x 2 mm, y 20 mm, Länge 38 mm", false},
            {"Code: 4711", "x 20 mm, y 25.3 mm, 30 mm × 10 mm", true}};
        QCOMPARE(label->childCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QAccessibleInterface *c = label->child(i);
            QCOMPARE(c->text(QAccessible::Name), expected[i].name);
            QVERIFY2(c->text(QAccessible::Description).startsWith(expected[i].place),
                     qPrintable(c->text(QAccessible::Description)));
            QCOMPARE(c->parent(), label);
            QCOMPARE(label->indexOfChild(c), i);
            // Its place on the screen is where the element is drawn.
            if (expected[i].hitInMiddle)
                QCOMPARE(label->childAt(c->rect().center().x(), c->rect().center().y()), c);
        }
        QCOMPARE(label->child(0)->role(), QAccessible::Graphic);
        QCOMPARE(label->child(1)->role(), QAccessible::StaticText);

        // Chosen from the list, an element becomes current with its panel, as after a click.
        QAccessibleInterface *firma = label->child(2);
        QVERIFY(!firma->state().selected);
        firma->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_win->currentKind(), int(KindText));
        QCOMPARE(m_win->currentObject(), text);
        QVERIFY(firma->state().selected);
        QVERIFY(m_win->findChild<QWidget *>(QStringLiteral("borObj0"))->isVisible());

        // The list follows the label: a moved element, a removed one.
        d.moveTo({KindBarcode, code}, QPointF(0, 0));
        QCOMPARE(label->child(0)->text(QAccessible::Name), QStringLiteral("Code: 4711"));
        d.remove({KindText, text});
        QCOMPARE(label->childCount(), expected.size() - 1);
        for (int i = 0; i < label->childCount(); ++i)
            QVERIFY(label->child(i)->text(QAccessible::Name) != QStringLiteral("Text: Firma"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
