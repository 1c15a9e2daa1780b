// SPDX-License-Identifier: GPL-2.0-or-later
#include "documenthistory.h"
#include "labeldocument.h"
#include "settings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks undo and redo by comparing whole document states before and after steps. Each test builds
// a document, creates the history over it and then makes changes through edit(), a Scope or
// begin() and end(). What was done to the document before the history existed is its starting
// point and cannot be undone. The long sequence takes its changes from edits(), while the other
// tests use small documents for merging, nesting and clearing. The settings folder is the one
// thing they share, and it is set before the first test runs.
class TestDocumentHistory : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

    // One edit of each sort the designer makes, each a step of its own.
    static QList<std::function<void(LabelDocument &)>> edits()
    {
        // The order matters: later edits address elements by the index that earlier ones gave
        // them, such as text 1 and frame 1. Each edit must also change the state, since
        // undoRedoSequence() counts on one step apiece.
        return {
            [](LabelDocument &d) {
                const int t = d.NewElement(KindText);
                d.modify<TextObject>(t, [](TextObject &x) { x.Caption = QStringLiteral("Hallo"); });
            },
            [](LabelDocument &d) {
                // Creating the frame and moving it back are two changes to the document but one
                // step, because both happen inside a single edit.
                const int f = d.NewElement(KindFrame);
                d.sendToBack({KindFrame, f});
            },
            [](LabelDocument &d) { d.moveTo({KindFrame, 1}, QPointF(12, 4)); },
            [](LabelDocument &d) { d.copy({KindText, 1}); },
            [](LabelDocument &d) { d.modify<TextObject>(0, [](TextObject &x) { x.FontName = QStringLiteral("Courier"); }); },
            [](LabelDocument &d) {
                d.modifyBackground([](BackgroundPicture &b) {
                    b.FileName = QStringLiteral("/x/hg.bmp");
                    b.picture = LabelPicture::fromImage(QImage(4, 4, QImage::Format_RGB32));
                });
            },
            [](LabelDocument &d) { d.remove({KindText, 1}); },
            [](LabelDocument &d) { d.remove(ElementRef::background()); },
            [](LabelDocument &d) { d.modifySheet([](SheetFormat &s) { s.setPaperMode(1); }); },
            [](LabelDocument &d) {
                // The link is written directly instead of through modifyLink(), so the
                // completeness check is called by hand.
                d.link = {QStringLiteral(";"), QStringLiteral("/x/a.mdb"), QStringLiteral("T")};
                d.CheckDbLink();
                d.FieldNames = {QStringLiteral("Name")};
            },
            [](LabelDocument &d) { d.bringToFront({KindFrame, 1}); },
            [](LabelDocument &d) {
                // This is the first barcode of the document and gets index 1, which the last two
                // edits rely on.
                const int c = d.NewElement(KindBarcode);
                d.modify<BarcodeObject>(c, [](BarcodeObject &x) { x.Caption = QStringLiteral("4006381333931"); });
            },
            [](LabelDocument &d) { d.modify<BarcodeObject>(1, [](BarcodeObject &x) { x.Symbology = 58; }); },
            [](LabelDocument &d) { d.remove({KindBarcode, 1}); },
        };
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        SettingsStore::setFolder(m_store.path());
    }

    // Undone to the start gives the original document, redone the final one, and
    // every state in between on the way.
    void undoRedoSequence()
    {
        // The line is made before the history, so it belongs to states[0] and must survive all the
        // undos.
        LabelDocument doc;
        const int line = doc.NewElement(KindLine);
        doc.modify<LineObject>(line, [](LineObject &l) { l.X2 = 30; });
        DocumentHistory history(doc);
        QList<DocumentState> states{doc.state()};
        int n = 0;
        for (const auto &e : edits()) {
            history.edit(QStringLiteral("Schritt %1").arg(++n), [&] { e(doc); });
            // An edit that changes nothing records no step, which would shift the numbering
            // checked below.
            QVERIFY2(doc.state() != states.last(), qPrintable(QString::number(n)));
            states << doc.state();
        }
        QSignalSpy restored(&history, &DocumentHistory::restored);
        QSignalSpy removed(&doc, &LabelDocument::elementRemoved);
        // Step i + 1 leads from states[i] to states[i + 1]. With 14 edits there are 15 states, so
        // the walk starts at i = 13 and expects "Schritt 14" as the first text to undo.
        for (int i = states.size() - 2; i >= 0; --i) {
            QVERIFY(history.canUndo());
            QCOMPARE(history.undoText(), QStringLiteral("Schritt %1").arg(i + 1));
            history.undo();
            QVERIFY2(doc.state() == states[i], qPrintable(QString::number(i)));
        }
        QVERIFY(!history.canUndo());
        QCOMPARE(restored.count(), states.size() - 1);
        // Views follow: undoing the three additions and the copy removed their elements.
        QCOMPARE(removed.count(), 4);
        // Changes to the prototype at index 0 are undone as well, although it is no element in the
        // stacking order.
        QVERIFY(doc.lbl_Text.value(0).FontName != QStringLiteral("Courier"));

        for (int i = 1; i < states.size(); ++i) {
            QVERIFY(history.canRedo());
            history.redo();
            QVERIFY2(doc.state() == states[i], qPrintable(QString::number(i)));
        }
        QVERIFY(!history.canRedo());
        QCOMPARE(doc.state(), states.last());
    }

    // A removed picture comes back with its decoded data, its place in the
    // stacking order and the count.
    void undoBringsBackWholeElement()
    {
        LabelDocument doc;
        // The picture is created before the text and so lies at the bottom; put back at the end of
        // the order, it would fail the check on first().
        const int p = doc.NewElement(KindPicture);
        doc.modify<PictureObject>(p, [](PictureObject &x) {
            x.FileName = QStringLiteral("/x/logo.bmp");
            x.picture = LabelPicture::fromImage(QImage(8, 4, QImage::Format_RGB32));
        });
        doc.NewElement(KindText);
        DocumentHistory history(doc);
        // The spy starts after both elements were made, so its count covers the return of the
        // picture alone.
        QSignalSpy added(&doc, &LabelDocument::elementAdded);
        history.edit(QStringLiteral("Löschen"), [&] { doc.remove({KindPicture, p}); });
        QCOMPARE(int(doc.ObjectCount), 1);
        history.undo();
        QVERIFY(!doc.lbl_Bild.value(p).picture.isNull());
        QCOMPARE(doc.stacking().first(), (ElementRef{KindPicture, p}));
        QCOMPARE(int(doc.ObjectCount), 2);
        QCOMPARE(added.count(), 1);
    }

    void merging_data()
    {
        // Steps as "key" strings; "|" breaks the merge, "<" undoes. Expected: steps left.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("undoSteps");
        QTest::newRow("slider moved on") << QStringList{"x", "x", "x"} << 1;
        QTest::newRow("no key never merges") << QStringList{"", "", ""} << 3;
        QTest::newRow("other key") << QStringList{"x", "y", "x"} << 3;
        QTest::newRow("breakMerge") << QStringList{"x", "|", "x"} << 2;
        // The two merged edits are one step, which the undo takes away whole; the last edit then
        // starts a new one.
        QTest::newRow("undo in between") << QStringList{"x", "x", "<", "x"} << 1;
        // The plain step stands between equal keys, so the last "x" cannot join the first two: 1 +
        // 1 + 1 steps.
        QTest::newRow("merge then plain") << QStringList{"x", "x", "", "x"} << 3;
    }
    void merging()
    {
        QFETCH(QStringList, script);
        QFETCH(int, undoSteps);
        LabelDocument doc;
        const int f = doc.NewElement(KindFrame);
        DocumentHistory history(doc);
        const DocumentState start = doc.state();
        // A new frame is 20 wide. The width keeps growing even over an undo (21, 22, back to 20,
        // then 23), so no edit is dropped for changing nothing.
        float width = 20;
        for (const QString &s : script) {
            if (s == u"|") {
                history.breakMerge();
            } else if (s == u"<") {
                history.undo();
            } else {
                width += 1;
                history.edit(QStringLiteral("Breite"),
                             [&] { doc.modify<FrameObject>(f, [width](FrameObject &x) { x.Width = width; }); }, s);
            }
        }
        // Undoing until nothing is left both counts the steps and brings the document back for the
        // comparison with start.
        int steps = 0;
        while (history.canUndo()) {
            history.undo();
            ++steps;
        }
        QCOMPARE(steps, undoSteps);
        QCOMPARE(doc.state(), start);
    }

    void mergedBackToStartLeavesNoStep()
    {
        LabelDocument doc;
        const int f = doc.NewElement(KindFrame);
        DocumentHistory history(doc);
        // The shared key lets calls in a row merge into one step.
        const auto width = [&](float w) {
            history.edit(QStringLiteral("Breite"), [&] { doc.modify<FrameObject>(f, [w](FrameObject &x) { x.Width = w; }); },
                         QStringLiteral("sliObjWidth"));
        };
        width(30);
        width(20); // where it was
        QVERIFY(!history.canUndo());

        // Nor does it merge into an older step of the same slider.
        width(30);
        // Without the break, 40 would join the step from 20 to 30 instead of opening a second one.
        history.breakMerge();
        width(40);
        width(30);
        // The second step went from 30 to 40 and back to 30, so it is gone. If 35 now joined the
        // first step, the undo below would give 20 instead of 30.
        width(35);
        QCOMPARE(doc.lbl_Rahm[f].Width, 35.0f);
        history.undo();
        QCOMPARE(doc.lbl_Rahm[f].Width, 30.0f);
    }

    void stepsNestAndSkipNoChange()
    {
        LabelDocument doc;
        DocumentHistory history(doc);
        QSignalSpy changed(&history, &DocumentHistory::changed);
        history.edit(QStringLiteral("nichts"), [] {});
        QVERIFY(!history.canUndo());
        QCOMPARE(changed.count(), 0);
        {
            // A Scope keeps its step open until the closing brace, so the braces decide when the
            // step is recorded.
            DocumentHistory::Scope outer(history, QStringLiteral("Alle löschen"));
            doc.NewElement(KindText);
            {
                DocumentHistory::Scope inner(history, QStringLiteral("innen"));
                doc.NewElement(KindLine);
            }
            QVERIFY(!history.canUndo()); // only the outermost step records
            history.undo();              // ignored while the step is open
            // Both elements are still there, which shows that the undo had no effect.
            QCOMPARE(doc.stacking().size(), 2);
        }
        QCOMPARE(history.undoText(), QStringLiteral("Alle löschen"));
        // The nested steps together announce one change, when the outer one closes.
        QCOMPARE(changed.count(), 1);
        history.undo();
        QVERIFY(doc.stacking().isEmpty()); // both in one step

        // A new step after an undo drops what could be redone.
        QVERIFY(history.canRedo());
        history.edit(QStringLiteral("Rahmen"), [&] { doc.NewElement(KindFrame); });
        QVERIFY(!history.canRedo());

        // Opening a file starts a new history, also in the middle of a step.
        history.begin(QStringLiteral("Öffnen"));
        doc.NewElement(KindPicture);
        // Clearing makes the current document, picture included, the new starting point while the
        // step stays open. What follows up to end() is still recorded, so the undo takes back the
        // text but not the picture.
        history.clear();
        doc.NewElement(KindText);
        history.end();
        QVERIFY(!history.canRedo());
        history.undo();
        QVERIFY(!history.canUndo());
        QCOMPARE(doc.elementCount(KindPicture), 1);
        QCOMPARE(doc.elementCount(KindText), 0);
    }
};

QTEST_MAIN(TestDocumentHistory)
#include "tst_documenthistory.moc"
