// SPDX-License-Identifier: GPL-2.0-or-later
// The batch printer's window: the list, the header reading, the same-size
// check and runs of several files into one printer document.
#include "batchwindow.h"
#include "support/controls.h"
#include "support/recordingpickers.h"
#include "userfolders.h"
#include "frmprint.h"
#include "frmpstatus.h"
#include "labelfile.h"
#include "labelpreview.h"
#include "recordingsurface.h"
#include "recentfiles.h"
#include <QAction>
#include <QMenu>
#include "settings.h"
#include "userprompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Prompts that can act while a job lets events run.
class HookPrompts : public RecordingPrompts {
public:
    // Raised before the hook runs, so the hook sees 1 on the first call.
    int events = 0;
    std::function<void(int)> onEvents;
    // Runs no event loop and does not forward to the base class. The hook is called from inside
    // the running job, which lets a test change the window's state between two labels, as a user's
    // click would.
    void processEvents() override
    {
        ++events;
        if (onEvents)
            onEvents(events);
    }
};

// A window on a recording surface, with hookable prompts and a print setup that only counts its
// calls. w is declared last and so destroyed first, while the surface and prompts it was built on
// still exist.
struct Bench {
    RecordingSurface surface;
    HookPrompts prompts;
    int setupCalls = 0;
    // What the print setup answers; false stands for a cancelled setup and must be set before
    // cmdPrint_clicked().
    bool setupResult = true;
    std::unique_ptr<BatchWindow> w;

    Bench()
    {
        w = std::make_unique<BatchWindow>(surface, prompts);
        w->setPrintSetup([this] {
            ++setupCalls;
            return setupResult;
        });
        // The stored offsets shift the printed labels, as storedOffsetsAsWholeMillimetres shows.
        // With both at 0 the outlines lie at exact multiples of the label size.
        control<QSpinBox>(w.get(), "txtPbLeft")->setValue(0);
        control<QSpinBox>(w.get(), "txtPbTop")->setValue(0);
        control<QCheckBox>(control<QGroupBox>(w.get(), "BorPrint"), "chkPrintBorder")->setChecked(true); // outlines show where each label went
    }
    QString cell(int row, int col) const
    {
        const QTableWidgetItem *it = control<QTableWidget>(w.get(), "griLBL")->item(row, col);
        return it ? it->text() : QStringLiteral("<none>");
    }
    // Needs an existing item, so files must have been added up to that row. Column 3 holds the
    // labels per print, column 4 the number of prints.
    void setCell(int row, int col, const QString &t) { control<QTableWidget>(w.get(), "griLBL")->item(row, col)->setText(t); }
    // Top-left corners of the printed label outlines, with their page.
    QList<QList<double>> outlines() const
    {
        // Each entry is left, top and page, the first page being 0. The order is that of drawing,
        // so comparing whole lists also checks the sequence of the labels.
        QList<QList<double>> out;
        for (const auto &c : surface.callsOf(QStringLiteral("Box")))
            out.append({c.args[0], c.args[1], double(c.page)});
        return out;
    }
};

} // namespace

// Each test builds its own window, but the settings folder and the folder of label files are
// shared by all of them. What one test leaves in the settings is seen by the next, so tests that
// depend on a stored value set or remove it first. Label files are written anew by the test that
// uses them, often under the same names.
class TestBatchWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_store, m_files;

    // A label file with one text on a sheet without margins or gaps.
    QString labelFile(const QString &name, float w, float h, int across = 3, int down = 8,
                      const DatabaseLink &link = {})
    {
        // Written with the program's own writer, so the tests go through the real file format. The
        // default sheet has 3 x 8 = 24 slots; a link, if given, makes it a database label.
        LabelDocument doc;
        doc.sheet.LabelsX = std::int16_t(across);
        doc.sheet.LabelsY = std::int16_t(down);
        doc.sheet.LabelWidth = w;
        doc.sheet.LabelHeight = h;
        doc.link = link;
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [&](TextObject &e) {
            e.Caption = QStringLiteral("Hallo");
            e.Left = 2;
            e.Top = 2;
        });
        const QString path = m_files.filePath(name);
        QString error;
        // A fixture that cannot be written ends the whole test program, since later failures would
        // say nothing about the window.
        if (!writeLabelFile(doc, path, &error))
            qFatal("fixture: %s", qPrintable(error));
        return path;
    }
    QString textFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        // The file is closed, and so flushed, when f goes out of scope; the content is on disk
        // once the caller has the path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("fixture: %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
        // The size texts are checked with a decimal comma, so the result must not depend on the
        // machine's own locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Leading blanks are skipped and digits are read up to the first other character, so " 12x"
    // gives 12. Text that does not begin with a number gives 0, which covers both "DB" and an
    // empty cell.
    void cellNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("as written") << " 5" << 5;
        QTest::newRow("DB") << "DB" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("trailing text") << " 12x" << 12;
    }
    void cellNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(cellNumber(text), number);
    }

    void sizeTextUsesLocaleComma()
    {
        QCOMPARE(labelSizeText(70, 36), QStringLiteral("70,0 x 36,0"));
        // 25.1f is not exactly 25.1 once widened to double; rounding to one decimal hides the
        // difference.
        QCOMPARE(labelSizeText(99, 25.1f), QStringLiteral("99,0 x 25,1"));
        // German number formatting would group this as 1.234,5; the size text has to leave the
        // grouping out.
        QCOMPARE(labelSizeText(1234.5, 0.5), QStringLiteral("1234,5 x 0,5"));
    }

    // Each row fails in a different way: no tag at all, the tag in capitals, no content, and a
    // correct tag and version whose numbers stop after the second.
    void headerOfRefusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("Liebe Grüße\r\n");
        QTest::newRow("tag in other case") << QByteArray("VELLORA\r\n2.0\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("head cut short") << QByteArray("vellora\r\n2.0\r\n 5\r\n 5\r\n");
    }
    void headerOfRefusedFiles()
    {
        QFETCH(QByteArray, content);
        const QString path = textFile(QStringLiteral("kaputt.LBL"), content);
        LabelDocument doc;
        // A mark that must survive: a refused file leaves the caller's document as it was, which
        // the last comparison checks.
        doc.sheet.LabelWidth = 42;
        RecordingPrompts prompts;
        QVERIFY(!ReadLabelHeader(path, doc, prompts));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Achtung"));
        QCOMPARE(prompts.messages[0].text, QStringLiteral("die Datei kaputt.LBL\r\nist keine gültige Labeldatei !"));
        QCOMPARE(prompts.messages[0].icon, MsgIcon::Stop);
        QCOMPARE(doc.sheet.LabelWidth, 42.0f);
    }

    void headerReadsGeometryAndLinkOnly()
    {
        // The tag and version are followed by ten numbers and the three lines of the link. The
        // numbers carry a decimal point and must be read that way although the default locale is
        // German. The closing lbl_Text line begins the first element, where header reading has to
        // stop.
        const QByteArray head = "vellora\r\n2.0\r\n 10.5\r\n 11\r\n 4.25\r\n 4\r\n 2.5\r\n 7\r\n 70\r\n 36\r\n"
                                " 1.5\r\n 0\r\ndBASE III;\r\n/tmp/db\r\nadressen\r\nlbl_Text\r\n";
        const QString path = textFile(QStringLiteral("kopf.LBL"), head);
        LabelDocument doc;
        RecordingPrompts prompts;
        QVERIFY(ReadLabelHeader(path, doc, prompts));
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(doc.sheet.BTop, 10.5f);
        QCOMPARE(doc.sheet.BRight, 4.0f);
        QCOMPARE(doc.sheet.LabelsX, std::int16_t(2)); // 2.5: halves to the even neighbour
        QCOMPARE(doc.sheet.LabelsY, std::int16_t(7));
        QCOMPARE(doc.sheet.LabelWidth, 70.0f);
        QCOMPARE(doc.sheet.DifX, 1.5f);
        QCOMPARE(doc.link.DbTable, QStringLiteral("adressen"));
        QVERIFY(doc.LinkComplete);
        QVERIFY(doc.lbl_Text.size() <= 1); // the record after the head is not read
    }

    void droppedAndRecentFiles()
    {
        // The counts below need a list of recent files that holds nothing else. Entries outlast
        // the window that made them, and Qt Test runs the slots in the order of their declaration,
        // so a test placed before this one must not add other label files.
        Bench b;
        const QString a = labelFile(QStringLiteral("abgelegt.LBL"), 70, 36);
        const QString note = textFile(QStringLiteral("liste.txt"), "Einkaufsliste\r\n");
        b.w->dropFiles({a, note});
        QCOMPARE(b.cell(0, 1), QStringLiteral("abgelegt.LBL"));
        QCOMPARE(b.cell(1, 1), QString());
        // The refused text file takes no row: row 1 is the empty one that closes the list.
        QCOMPARE(b.prompts.messages.size(), 1);
        QVERIFY(b.prompts.messages[0].text.contains(QStringLiteral("liste.txt")));
        // What joined the list is the first of the recent files; a missing one goes with a message.
        QCOMPARE(RecentFiles(RecentFiles::labelFilesSection()).files().value(0), a);
        // This path was never written to disk. Being added last, it stands before the dropped file
        // in the list.
        const QString gone = m_files.filePath(QStringLiteral("weg.LBL"));
        RecentFiles(RecentFiles::labelFilesSection()).add(gone);
        // The menu takes its entries from the list when it is about to show; the signal is sent by
        // hand because the menu never opens here.
        emit b.w->recentMenu()->aboutToShow();
        QCOMPARE(b.w->recentMenu()->actions().size(), 2);
        // Choosing the missing file reports it and drops it from the recent files, but the menu
        // keeps its two actions until it is next about to show. Index 1 below is therefore still
        // the dropped file.
        b.w->recentMenu()->actions().at(0)->trigger();
        QCOMPARE(b.prompts.messages.size(), 2);
        QCOMPARE(RecentFiles(RecentFiles::labelFilesSection()).files(), QStringList{a});
        b.w->recentMenu()->actions().at(1)->trigger();
        QCOMPARE(b.cell(1, 1), QStringLiteral("abgelegt.LBL"));
        // Tab leaves the list.
        QVERIFY(!control<QTableWidget>(b.w.get(), "griLBL")->tabKeyNavigation());
    }

    void addingFilesFillsRowsBeforeTheEmptyOne()
    {
        Bench b;
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 1);
        const QString a = labelFile(QStringLiteral("a.LBL"), 70, 36);
        const QString db = labelFile(QStringLiteral("db.LBL"), 70, 36, 3, 8,
                                     {QStringLiteral("dBASE III;"), QStringLiteral("/nirgends"), QStringLiteral("t")});
        const QString bad = textFile(QStringLiteral("notiz.txt"), "Einkaufsliste\r\n");
        // Four paths, one of them refused with a message: three rows are filled and the empty one
        // follows, which makes 4. A refused file in the middle does not stop those after it.
        b.w->addFiles({a, bad, db, a});

        QCOMPARE(b.prompts.messages.size(), 1);
        QVERIFY(b.prompts.messages[0].text.startsWith(QStringLiteral("die Datei notiz.txt\r\n")));
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 4);
        // The expected cells of a plain label: folder, file name, size, and both counts at 1. The
        // counts are written with a leading blank.
        const QStringList first{m_files.path(), QStringLiteral("a.LBL"), QStringLiteral("70,0 x 36,0"),
                                QStringLiteral(" 1"), QStringLiteral(" 1")};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(b.cell(0, c), first[c]);
            QCOMPARE(b.cell(2, c), first[c]); // the same file twice is allowed
        }
        QCOMPARE(b.cell(1, 1), QStringLiteral("db.LBL"));
        QCOMPARE(b.cell(1, 4), QStringLiteral("DB"));
        QCOMPARE(b.cell(3, 1), QString());
        // Adding leaves the first row current, and ResolveRowFile() works from the current row.
        // Moving to the empty last row must therefore give an empty path.
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->currentRow(), 0);
        QCOMPARE(b.w->ResolveRowFile(), a);
        control<QTableWidget>(b.w.get(), "griLBL")->setCurrentCell(3, 1);
        QCOMPARE(b.w->ResolveRowFile(), QString());
    }

    // Each header on one or two lines, broken between words, none cut off.
    void headersWrapCleanly()
    {
        Bench b;
        auto *grid = control<QTableWidget>(b.w.get(), "griLBL");
        QHeaderView *head = grid->horizontalHeader();
        const QFontMetrics fm = head->fontMetrics();
        for (int c = 1; c < grid->columnCount(); ++c) {
            const QString text = grid->horizontalHeaderItem(c)->text();
            // The style is asked for the area it leaves to the text, because its margins make that
            // narrower than the column itself.
            QStyleOptionHeader opt;
            opt.initFrom(head);
            opt.rect = QRect(0, 0, grid->columnWidth(c), head->height());
            const QRect label = head->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, head);
            // A word wider than the label area would be cut off or broken inside, however many
            // lines there are.
            for (const QString &word : text.split(u' '))
                QVERIFY2(fm.horizontalAdvance(word) <= label.width(), qPrintable(text));
            // The height of 10000 leaves the text free to wrap as often as it wants. The height it
            // then needs is held against two lines and against the room the header really has.
            const QRect need = fm.boundingRect(QRect(0, 0, label.width(), 10000), Qt::TextWordWrap, text);
            QVERIFY2(need.height() <= 2 * fm.lineSpacing(), qPrintable(text));
            QVERIFY2(need.height() <= label.height(), qPrintable(text));
        }
    }

    void filesComeFromTheChoice()
    {
        // Earlier tests may have left a folder here; without the key the first dialog must start
        // in the documents folder.
        SettingsStore::removeKey(QStringLiteral("Batch"), QStringLiteral("LabelFolder"));
        Bench b;
        RecordingPickers pickers;
        b.w->setPickers(&pickers);
        const QString a = labelFile(QStringLiteral("a.LBL"), 70, 36);
        const QString c = labelFile(QStringLiteral("c.lbl"), 70, 36);
        // The answers to the two clicks to come: first two files, in an order that is not
        // alphabetical so that sorting would show, then an empty list, which means cancelled.
        pickers.fileSelections << QStringList{c, a} << QStringList{};
        QTest::mouseClick(b.w->findChild<QPushButton *>("cmdFiles"), Qt::LeftButton);
        QCOMPARE(pickers.fileRequests.size(), 1);
        QCOMPARE(pickers.multipleFileRequests, 1);
        const FileDialogRequest &req = pickers.fileRequests[0];
        QCOMPARE(req.title, QStringLiteral("Label auswählen"));
        QCOMPARE(req.folder, userDocumentsFolder());
        QCOMPARE(req.presetName, QStringLiteral("*.LBL"));
        QCOMPARE(qtNameFilters(req.filter), (QStringList{"Label-Dateien (*.LBL) (*.LBL *.lbl)",
                                                         "gLabels-Dateien (*.glabels) (*.glabels *.GLABELS)"}));
        QCOMPARE(b.cell(0, 1), QStringLiteral("c.lbl")); // in the order chosen
        QCOMPARE(b.cell(1, 1), QStringLiteral("a.LBL"));
        // Two files and the empty row. The cancelled dialog below must leave this at 3.
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 3);

        QTest::mouseClick(b.w->findChild<QPushButton *>("cmdFiles"), Qt::LeftButton); // cancelled
        QCOMPARE(pickers.fileRequests.size(), 2);
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 3);
        // The dialog starts where the files came from, also in the next run; a folder that is gone gives way.
        QCOMPARE(pickers.fileRequests[1].folder, m_files.path());
        {
            // A second window plays the next run: it can know the folder only from the settings.
            // Its pickers hold no prepared answers, because only the requests matter here.
            Bench next;
            RecordingPickers nextPickers;
            next.w->setPickers(&nextPickers);
            QTest::mouseClick(next.w->findChild<QPushButton *>("cmdFiles"), Qt::LeftButton);
            // value() gives a default request when none was recorded, so a missing dialog fails
            // the comparison instead of ending the program.
            QCOMPARE(nextPickers.fileRequests.value(0).folder, m_files.path());
            SettingsStore::write(QStringLiteral("Batch"), QStringLiteral("LabelFolder"), m_files.filePath("weg"));
            QTest::mouseClick(next.w->findChild<QPushButton *>("cmdFiles"), Qt::LeftButton);
            QCOMPARE(nextPickers.fileRequests.value(1).folder, userDocumentsFolder());
        }

        // A gLabels file joins the list with its template's label size.
        b.w->addFiles({QStringLiteral(FIXTURES_DIR "/glabels/gedreht.glabels")});
        // The new file takes the place of the empty row, which moves from row 2 to row 3.
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 4);
        QCOMPARE(b.cell(2, 1), QStringLiteral("gedreht.glabels"));
        QCOMPARE(b.cell(2, 2), labelSizeText(63.5, 38.1));
    }

    void removingKeepsOneRow()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        control<QTableWidget>(b.w.get(), "griLBL")->setCurrentCell(0, 1);
        // One file and the empty row make two rows; deleting the file leaves only the empty one,
        // without a message.
        b.w->cmdDel_clicked();
        QVERIFY(b.prompts.messages.isEmpty());
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 1);
        QCOMPARE(b.cell(0, 1), QString());

        control<QTableWidget>(b.w.get(), "griLBL")->setCurrentCell(0, 1);
        // The list must keep one row, so deleting the last one is refused with a message and the
        // row count stays at 1.
        b.w->cmdDel_clicked();
        QCOMPARE(control<QTableWidget>(b.w.get(), "griLBL")->rowCount(), 1);
        QCOMPARE(b.prompts.messages.size(), 1);
        QCOMPARE(b.prompts.messages[0].title, QString());
        QCOMPARE(b.prompts.messages[0].text, QStringLiteral("Der Eintrag kann nicht entfernt werden"));
        QCOMPARE(b.prompts.messages[0].icon, MsgIcon::Information);
    }

    void cellEditorWritesCounts()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36),
                       labelFile(QStringLiteral("db.LBL"), 70, 36, 3, 8,
                                 {QStringLiteral("dBASE III;"), QStringLiteral("/nirgends"), QStringLiteral("t")})});
        // The clicks are aimed at cell rectangles and the editor's visibility is checked, so the
        // window has to be on screen and laid out first.
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        QTableWidget *g = control<QTableWidget>(b.w.get(), "griLBL");
        // Cells are drawn on the viewport, and visualRect() gives viewport coordinates, so the
        // click goes there and not to the table.
        const auto click = [&](int row, int col) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(row, col)).center());
        };

        click(0, 3);
        QVERIFY(control<QSpinBox>(b.w.get(), "txtInp")->isVisible());
        const QRect cell = g->visualRect(g->model()->index(0, 3));
        // The editor is placed in the window's coordinates and not in the table's, hence the
        // mapping of the cell's corner.
        QCOMPARE(control<QSpinBox>(b.w.get(), "txtInp")->pos(), g->viewport()->mapTo(b.w.get(), cell.topLeft()));
        QVERIFY(control<QSpinBox>(b.w.get(), "txtInp")->width() > g->columnWidth(3));
        QCOMPARE(control<QSpinBox>(b.w.get(), "txtInp")->value(), 1);
        // The cell follows the editor at once, without a confirming key, and gets the leading
        // blank of the other counts.
        control<QSpinBox>(b.w.get(), "txtInp")->setValue(7);
        QCOMPARE(b.cell(0, 3), QStringLiteral(" 7"));

        click(1, 4); // opening over "DB" does not overwrite it
        QVERIFY(control<QSpinBox>(b.w.get(), "txtInp")->isVisible());
        QCOMPARE(b.cell(1, 4), QStringLiteral("DB"));

        // A click outside the count columns closes the editor; the count entered before must stay.
        click(0, 1);
        QVERIFY(!control<QSpinBox>(b.w.get(), "txtInp")->isVisible());
        QCOMPARE(b.cell(0, 3), QStringLiteral(" 7"));
    }

    // Editing a count leaves the header as it was: not bold, not wrapped anew.
    void cellEditorKeepsTheHeader()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        QTableWidget *g = control<QTableWidget>(b.w.get(), "griLBL");
        QHeaderView *head = g->horizontalHeader();
        const int height = head->height();
        // A header view can highlight the section of the current cell with bold type, which may
        // also wrap its text differently. Comparing the picture finds such a change even when the
        // height stays the same.
        const QImage before = head->grab().toImage();
        for (int col : {int(BatchWindow::ColLabels), int(BatchWindow::ColPrints)}) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, col)).center());
            QVERIFY(control<QSpinBox>(b.w.get(), "txtInp")->isVisible());
            QCOMPARE(head->height(), height);
            QVERIFY2(head->grab().toImage() == before, "the header is drawn as before");
        }
    }

    // A 38.1 mm label shows whole in the preview of the window at its start size.
    void previewShowsCommonLabelsWhole()
    {
        Bench b;
        // The label's height is taken from the window's own constant, so the test follows when
        // that changes.
        b.w->addFiles({labelFile(QStringLiteral("hoch.LBL"), 99.1f, float(BatchWindow::kPreviewHeightMm))});
        // Brings the window to the size its layout asks for, which is the size being tested.
        b.w->adjustSize();
        b.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.w.get()));
        b.w->cmdView_clicked();
        // The new label size reaches the scroll area through layout events, which must run before
        // the heights are read.
        QCoreApplication::processEvents();
        const auto *pane = control<QScrollArea>(b.w.get(), "cspPict");
        const auto *label = control<LabelPreview>(b.w.get(), "piclbl");
        QVERIFY2(pane->viewport()->height() >= label->height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(pane->viewport()->height()).arg(label->height())));
        QVERIFY(!pane->verticalScrollBar()->isVisible());
    }

    void previewShowsTheFile()
    {
        Bench b;
        const QString a = labelFile(QStringLiteral("a.LBL"), 70, 36);
        b.w->addFiles({a});
        b.w->cmdView_clicked();
        QCOMPARE(control<QLabel>(b.w.get(), "lblLabel")->text(), a);
        // The window is never shown here, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the preview would show along with it.
        QVERIFY(control<LabelPreview>(b.w.get(), "piclbl")->isVisibleTo(b.w.get()));
        QCOMPARE(control<LabelPreview>(b.w.get(), "piclbl")->width(), int(std::ceil(70 * control<LabelPreview>(b.w.get(), "piclbl")->pixelsPerMm())));
        const QImage img = control<LabelPreview>(b.w.get(), "piclbl")->grab().toImage();
        // One dark pixel is enough, and the loops stop at the first. Exact pixels would depend on
        // the font.
        bool inked = false;
        for (int y = 0; y < img.height() && !inked; ++y)
            for (int x = 0; x < img.width() && !inked; ++x)
                inked = qGray(img.pixel(x, y)) < 128;
        QVERIFY2(inked, "the text is drawn");
        QVERIFY(b.surface.calls.isEmpty());
    }

    void differentSizesPrintNothing()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36), labelFile(QStringLiteral("b.LBL"), 99, 25.1f)});
        b.w->cmdPrint_clicked();
        QCOMPARE(b.prompts.messages.size(), 1);
        QCOMPARE(b.prompts.messages[0].title, QStringLiteral("Achtung"));
        QCOMPARE(b.prompts.messages[0].text,
                 QStringLiteral("Die Label können nicht gedruckt werden, da\r\n"
                                "unterschiedliche Labelformate ausgewählt wurden !"));
        QCOMPARE(b.prompts.messages[0].icon, MsgIcon::Exclamation);
        // Sizes are compared before the print setup is asked for, so a list that cannot be printed
        // costs the user no dialog.
        QCOMPARE(b.setupCalls, 0);
        QVERIFY(b.surface.calls.isEmpty());
    }

    void twoFilesShareOneSheet()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36), labelFile(QStringLiteral("b.LBL"), 70, 36)});
        // 5 labels twice and 4 labels once give 14, all on one sheet of 24 slots. The second file
        // goes on in the slot after the first file's last label.
        b.setCell(0, 3, QStringLiteral(" 5"));
        b.setCell(0, 4, QStringLiteral(" 2"));
        b.setCell(1, 3, QStringLiteral(" 4"));
        control<QSpinBox>(b.w.get(), "txtXStart")->setValue(2);
        b.w->cmdPrint_clicked();

        QCOMPARE(b.setupCalls, 1);
        QVERIFY(b.prompts.messages.isEmpty());
        const auto boxes = b.outlines();
        QCOMPARE(boxes.size(), 14);
        for (int k = 0; k < 14; ++k) {
            const int slot = k + 1; // column 2 of row 1 is slot 1 (0-based)
            // For k = 2 the slot is 3: 3 % 3 = 0 and 3 / 3 = 1, so the label stands at 0, 36, the
            // start of the second row. The last one, k = 13, is slot 14 at 140, 144.
            QCOMPARE(boxes[k], (QList<double>{(slot % 3) * 70.0, (slot / 3) * 36.0, 0}));
        }
        // Both files went into one printer document, which was ended once.
        QCOMPARE(b.surface.docsEnded, 1);
        QCOMPARE(b.surface.docsKilled, 0);
        QVERIFY(!b.surface.documentOpen());
        // The progress bar spans one file's prints: the last file's 4 labels.
        QCOMPARE(control<QProgressBar>(&b.w->statusWindow(), "met1")->maximum(), 4);
        QCOMPARE(control<QProgressBar>(&b.w->statusWindow(), "met1")->value(), 4);
        QVERIFY(!b.w->statusWindow().isVisible());
        // A run does not move the window's start fields; the print dialog starts afresh.
        QCOMPARE(control<QSpinBox>(b.w.get(), "txtXStart")->value(), 2);
        QCOMPARE(control<NumberField>(&b.w->printDialog(), "txtXStart")->value(), 1);
        QVERIFY(!control<QCheckBox>(&b.w->printDialog(), "chkNoEndDoc")->isChecked());
    }

    void startPositions_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QList<QList<double>>>("expected");
        // Column 3 and row 8 lie at 2 x 70 = 140 and 7 x 36 = 252 on page 0. The sheet is then
        // full, and the second label opens page 1 at its first slot.
        QTest::newRow("last slot, then a new sheet")
            << 3 << 8 << 2 << QList<QList<double>>{{140, 252, 0}, {0, 0, 1}};
        // A column beyond the three of the sheet becomes the first and the row is kept. It does
        // not wrap round: 5 counted on over three columns would be column 2, at 70, not 0.
        QTest::newRow("column beyond the sheet")
            << 5 << 2 << 1 << QList<QList<double>>{{0, 36, 0}};
        // Likewise row 9 of 8 becomes the first row, and column 2 is kept.
        QTest::newRow("row beyond the sheet")
            << 2 << 9 << 1 << QList<QList<double>>{{70, 0, 0}};
    }
    void startPositions()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(int, labels);
        QFETCH(QList<QList<double>>, expected);
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        b.setCell(0, 3, QStringLiteral(" %1").arg(labels));
        control<QSpinBox>(b.w.get(), "txtXStart")->setValue(column);
        control<QSpinBox>(b.w.get(), "txtYStart")->setValue(row);
        b.w->cmdPrint_clicked();
        QCOMPARE(b.outlines(), expected);
        QCOMPARE(b.surface.docsEnded, 1);
    }

    void nothingToPrint()
    {
        Bench b;
        b.w->cmdPrint_clicked();
        // The setup is asked for even when the list is empty; the run then ends without a document
        // or a message.
        QCOMPARE(b.setupCalls, 1);
        QVERIFY(b.surface.calls.isEmpty());
        QVERIFY(b.prompts.messages.isEmpty());

        // The other way to print nothing: there is a file, but the setup says no, so the surface
        // must stay untouched.
        b.setupResult = false; // print setup cancelled
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        b.w->cmdPrint_clicked();
        QVERIFY(b.surface.calls.isEmpty());
    }

    void linkedLabels()
    {
        Bench b;
        // One link opens, the other points to a folder that does not exist. The plain label behind
        // them shows where printing goes on after each.
        const QString fixtures = QStringLiteral(FIXTURES_DIR);
        const DatabaseLink good{QStringLiteral("dBASE III;"), fixtures + QStringLiteral("/db/dbase"),
                                QStringLiteral("dbase_03")};
        const DatabaseLink gone{QStringLiteral("dBASE III;"), m_files.filePath(QStringLiteral("fehlt")),
                                QStringLiteral("adressen")};
        b.w->addFiles({labelFile(QStringLiteral("db.LBL"), 70, 36, 3, 8, good),
                       labelFile(QStringLiteral("weg.LBL"), 70, 36, 3, 8, gone),
                       labelFile(QStringLiteral("a.LBL"), 70, 36)});
        QCOMPARE(b.cell(1, 4), QStringLiteral("DB"));
        // Neither count applies to a linked label: the table's 14 records decide. With 5 x 3 = 15
        // labels instead, the plain file would land in slot 15 at 0, 180.
        b.setCell(0, 3, QStringLiteral(" 5"));
        b.setCell(0, 4, QStringLiteral(" 3"));
        b.setCell(1, 4, QStringLiteral(" 2")); // edited over "DB": still nothing without its database
        b.w->cmdPrint_clicked();

        // Once per record (14), then the plain file in the next slot.
        const auto boxes = b.outlines();
        QCOMPARE(boxes.size(), 15);
        // Slot 14, counted from 0: 14 % 3 = 2 gives 140 and 14 / 3 = 4 gives 144. The label
        // without its database has taken up no slot.
        QCOMPARE(boxes.last(), (QList<double>{140, 144, 0}));
        // The database that would not open was reported while reading.
        QCOMPARE(b.prompts.messages.size(), 1);
        QCOMPARE(b.prompts.messages[0].title, QStringLiteral("Datenbankzugriff-Fehler"));
        QCOMPARE(b.surface.docsEnded, 1);
    }

    void cancelDiscardsTheWholeRun()
    {
        Bench b;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36), labelFile(QStringLiteral("b.LBL"), 70, 36)});
        // 3 labels three times would be 9 for the first file, with one more for the second; the
        // cancel comes after the first label of the second print.
        b.setCell(0, 3, QStringLiteral(" 3"));
        b.setCell(0, 4, QStringLiteral(" 3"));
        int boxesAtCancel = -1;
        b.prompts.onEvents = [&](int) {
            // Acts only once, and only if the job lets events run when exactly 4 outlines are
            // drawn. The check of boxesAtCancel after the run proves that this moment came.
            if (boxesAtCancel < 0 && b.outlines().size() == 4) {
                boxesAtCancel = 4;
                b.w->statusWindow().setCancelMark(QStringLiteral("abbrechen"));
            }
        };
        b.w->cmdPrint_clicked();
        QCOMPARE(boxesAtCancel, 4);
        // The document is discarded and not ended, so the labels already drawn are given up too.
        QCOMPARE(b.surface.docsKilled, 1);
        QCOMPARE(b.surface.docsEnded, 0);
        QCOMPARE(b.outlines().size(), 4); // the second print was cut short, the second file never begun
        QVERIFY(!b.w->printing());
    }

    void unreadableFileIsSkipped()
    {
        Bench b;
        const QString gone = labelFile(QStringLiteral("weg.LBL"), 70, 36);
        b.w->addFiles({gone, labelFile(QStringLiteral("a.LBL"), 70, 36)});
        // Removed only after it was added, so its header was read and its row stands in the list;
        // the failure comes when the run loads the file.
        QVERIFY(QFile::remove(gone));
        b.w->cmdPrint_clicked();
        // Reported by the reader; no blank labels for it, the next file starts at the first slot.
        QCOMPARE(b.prompts.messages.size(), 1);
        QCOMPARE(b.prompts.messages[0].title, QStringLiteral("Fehler beim Laden"));
        QCOMPARE(b.outlines(), (QList<QList<double>>{{0, 0, 0}}));
        QCOMPARE(b.surface.docsEnded, 1);
        // The controls must be usable again after a run in which a file failed.
        QVERIFY(control<QGroupBox>(b.w.get(), "BorPrint")->isEnabled() && control<QTableWidget>(b.w.get(), "griLBL")->isEnabled());
    }

    void failedEndIsReported()
    {
        Bench b;
        // Makes the surface report failure when the document is ended, after all labels were
        // drawn.
        b.surface.endDocResult = false;
        b.w->addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        b.w->cmdPrint_clicked();
        QCOMPARE(b.prompts.messages.size(), 1);
        QCOMPARE(b.prompts.messages[0].title, QStringLiteral("Fehler beim Druck"));
        QVERIFY(!b.prompts.messages[0].text.isEmpty());
    }

    void storedOffsetsAsWholeMillimetres()
    {
        // Stored before the window is built, because its constructor fills the fields from the
        // settings. Bench is not used here, since it sets both offsets to 0.
        SettingsStore::write(QStringLiteral("Printer"), QStringLiteral("BorderLeft"), QStringLiteral("4,5"));
        SettingsStore::write(QStringLiteral("Printer"), QStringLiteral("BorderTop"), QStringLiteral("6"));
        RecordingSurface surface;
        RecordingPrompts prompts;
        BatchWindow w(surface, prompts);
        w.setPrintSetup([] { return true; });
        QCOMPARE(control<QSpinBox>(&w, "txtPbLeft")->value(), 4);
        QCOMPARE(control<QSpinBox>(&w, "txtPbTop")->value(), 6);
        control<QCheckBox>(control<QGroupBox>(&w, "BorPrint"), "chkPrintBorder")->setChecked(true);
        w.addFiles({labelFile(QStringLiteral("a.LBL"), 70, 36)});
        w.cmdPrint_clicked();
        const auto boxes = surface.callsOf(QStringLiteral("Box"));
        QCOMPARE(boxes.size(), 1);
        // The offsets are taken off the position: the first slot at 0, 0 goes to -4, -6. Only the
        // corner is compared, so the remaining arguments are cut away.
        QCOMPARE(boxes[0].args.mid(0, 2), (QList<double>{-4, -6}));
        // Nothing was written back.
        QCOMPARE(SettingsStore::read(QStringLiteral("Printer"), QStringLiteral("BorderLeft")), QStringLiteral("4,5"));
        // The settings are shared, so the offsets must not reach a window built by a later test.
        SettingsStore::removeSection(QStringLiteral("Printer"));
    }
};

// Supplies the main function with the application object that widgets need. The moc file below is
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
