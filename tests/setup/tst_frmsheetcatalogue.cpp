// SPDX-License-Identifier: GPL-2.0-or-later
// "aus Katalog...": a product found by its number fills the settings dialog's
// geometry fields as if typed; one the fields cannot hold is refused.
#include "support_setup.h"
#include "support/controls.h"

#include "frmsheetcatalogue.h"
#include "sheetcatalogue.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Feeds the shipped sheet catalogue to the catalogue window and applies products from it to the
// settings dialog. Each test searches for a product, selects its row and presses the apply button,
// then checks the fields, the document's sheet and the recorded messages. A product that fits
// changes all of these and closes the window; one that does not fit must leave them as they were.
// The catalogue is read once, and the tests hand that same list to the window of a fresh fixture.
class TestFrmSheetCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Filled in initTestCase() and only read afterwards.
    QList<SheetProduct> m_all;

    // Searches for text in the catalogue window and picks the row of brand and number.
    static bool pick(frmSheetCatalogue &w, const QString &text, const QString &brand, const QString &part)
    {
        // Keys are typed instead of setting the text, so the search runs as it does for a user.
        // Clearing first keeps an earlier search from being extended.
        QLineEdit *search = control<QLineEdit>(&w, "txtSearch");
        search->clear();
        QTest::keyClicks(search, text);
        auto *list = control<QTreeWidget>(&w, "lstSheets");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            // A search text can occur in several products, so both brand and number must match.
            // False means that the list has no such row, and the caller's check then stops the
            // test.
            if (item->text(0) == brand && item->text(1) == part) {
                list->setCurrentItem(item);
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        setupTestEnvironment(m_dir);
        m_all = readSheetCatalogue(QStringLiteral(VELLORA_SOURCE_DIR "/data/sheets/labelsheets.tsv"));
        // An unreadable or empty catalogue stops the run here, instead of showing up later as
        // products that cannot be found.
        QVERIFY(!m_all.isEmpty());
    }

    // Published sizes: Avery Zweckform L7160 63,5 x 38,1 mm, 3 x 7; Herma 4453
    // 70 x 36 mm, 3 x 8; A-one 28191 74,25 x 38 mm, 4 x 5 on A4 landscape.
    void productFillsTheFields_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QList<double>>("fields"); // txtValue 0..5, 8, 9
        QTest::addColumn<QSizeF>("label");
        QTest::addColumn<bool>("landscape");
        // The numbers add up to A4: 15,2 + 15,1 + 7 * 38,1 = 297 down, and 7,2 + 7,3 + 3 * 63,5 +
        // 2 * 2,5 = 210 across. The last two fields are the vertical gap, then the horizontal one.
        QTest::newRow("Avery Zweckform L7160") << "7160" << "Avery Zweckform" << "L7160"
            << QList<double>{15.2, 15.1, 7.2, 7.3, 3, 7, 0, 2.5} << QSizeF(63.5, 38.1) << false;
        QTest::newRow("Herma 4453") << "4453" << "Herma" << "4453"
            << QList<double>{4.5, 4.5, 0, 0, 3, 8, 0, 0} << QSizeF(70, 36) << false;
        // Landscape swaps the sides: 4 * 74,25 = 297 across and 20 + 5 * 38 = 210 down.
        QTest::newRow("A-one 28191") << "28191" << "A-one" << "28191"
            << QList<double>{20, 0, 0, 0, 4, 5, 0, 0} << QSizeF(74.25, 38) << true;
    }
    void productFillsTheFields()
    {
        QFETCH(QString, search);
        QFETCH(QString, brand);
        QFETCH(QString, part);
        QFETCH(QList<double>, fields);
        QFETCH(QSizeF, label);
        QFETCH(bool, landscape);

        SetupFixture f;
        QVERIFY(f.show());
        auto *open = control<QPushButton>(f.dlg.get(), "cmdCatalogue");
        QCOMPARE(open->text(), QStringLiteral("aus &Katalog..."));
        frmSheetCatalogue &w = f.dlg->catalogueWindow();
        w.setCatalogue(m_all);
        w.show();
        QVERIFY(pick(w, search, brand, part));
        control<QPushButton>(&w, "cmdApply")->click();

        QVERIFY(!w.isVisible());
        QVERIFY(f.prompts.messages.isEmpty());
        // Fields 6 and 7 are left out because they hold the printer offsets, which a sheet product
        // does not describe.
        const int index[] = {0, 1, 2, 3, 4, 5, 8, 9};
        // qFuzzyCompare() cannot compare against zero in a useful way, and many margins and gaps
        // are 0. Adding 1 to both sides avoids that.
        for (int i = 0; i < 8; ++i)
            QVERIFY2(qFuzzyCompare(1 + f.dlg->txtValue(index[i])->value(), 1 + fields[i]),
                     qPrintable(QStringLiteral("txtValue(%1) = %2").arg(index[i]).arg(f.dlg->txtValue(index[i])->value())));
        QCOMPARE(f.dlg->chkLandscape()->isChecked(), landscape);
        QCOMPARE(f.doc.sheet.PaperWidth, landscape ? 297 : 210);
        QVERIFY(std::abs(f.doc.sheet.LabelWidth - label.width()) < 0.05);
        QVERIFY(std::abs(f.doc.sheet.LabelHeight - label.height()) < 0.05);
        QCOMPARE(f.dlg->lblFormat()->text(), frmLBLSetup::formatLabelSize(f.doc.sheet.LabelWidth, f.doc.sheet.LabelHeight));
    }

    void productTheFieldsCannotHoldIsRefused()
    {
        SetupFixture f;
        QVERIFY(f.show());
        frmSheetCatalogue &w = f.dlg->catalogueWindow();
        w.setCatalogue(m_all);
        w.show();
        // A copy of the whole sheet, so the later comparison also notices a product that was
        // applied in part before being refused.
        const SheetFormat before = f.doc.sheet;
        QVERIFY(pick(w, "CD04", "Rayfilm", "CD04 (box)")); // two spines 130 mm apart
        control<QPushButton>(&w, "cmdApply")->click();
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages[0].text.contains("horizontale Abstand"));
        QVERIFY(w.isVisible()); // another product can be chosen
        QVERIFY(f.doc.sheet == before);
        QCOMPARE(f.dlg->txtValue(frmLBLSetup::FDifX)->value(), 0.0);
    }
};

QTEST_MAIN(TestFrmSheetCatalogue)
#include "tst_frmsheetcatalogue.moc"
