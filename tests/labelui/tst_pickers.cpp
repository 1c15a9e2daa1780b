// SPDX-License-Identifier: GPL-2.0-or-later
// The Qt pickers set their dialogs up as the windows expect; a cancel answers empty.

#include "fontstart.h"
#include "pickers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs check on the modal dialog once it is shown, then rejects it (or accepts it).
void onModal(const std::function<void(QWidget *)> &check, bool accept = false)
{
    // Call this before the picker. The picker blocks in the dialog's own event loop, where the
    // timer fires and looks every 10 ms for a modal window. The timer is on the heap because this
    // function returns long before that. The check may capture the test's locals by reference,
    // since they live until the picker returns.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check, accept] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped at the first dialog found, so one call serves exactly one dialog.
            timer->stop();
            timer->deleteLater();
            // A failed QVERIFY or QCOMPARE returns from the check only, not from the test. The
            // dialog is thus still closed below and the test does not hang in it.
            check(w);
            if (auto *d = qobject_cast<QDialog *>(w))
                accept ? d->accept() : d->reject();
        }
    });
    timer->start();
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void fileDialogs_data();
    void fileDialogs();
    void colorAndFont();
    void fontDialogStartsFromTheText_data();
    void fontDialogStartsFromTheText();
};

// The object name differs by use: one each for opening, saving and choosing several files.
void TestPickers::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("open") << false << false << "dlgOpen";
    QTest::newRow("save") << true << false << "dlgSave";
    QTest::newRow("several") << false << true << "dlgFiles";
}

void TestPickers::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(bool, multiple);
    QFETCH(QString, objectName);
    QTemporaryDir dir;
    FileDialogRequest req;
    req.title = QStringLiteral("Label laden");
    // Descriptions and patterns alternate, parted by bars, so these four parts make two filters.
    // *.LBL gains its lower-case form, while *.* has no letters and stays single.
    req.filter = QStringLiteral("Label-Dateien (*.LBL) |*.LBL|Alle Dateien|*.*");
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = dir.path();
    req.save = save;
    req.confirmOverwrite = false;
    req.presetName = QStringLiteral("*.LBL"); // a pattern as the name, as the batch printer gives

    bool seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->objectName(), objectName);
        QCOMPARE(d->windowTitle(), req.title);
        QCOMPARE(d->nameFilters(), QStringList({"Label-Dateien (*.LBL) (*.LBL *.lbl)",
                                                "Alle Dateien (*.*)"}));
        QCOMPARE(d->defaultSuffix(), QStringLiteral("LBL"));
        QCOMPARE(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Several files are asked for first, then saving. Only saving may name a file that does
        // not exist yet.
        QCOMPARE(d->fileMode(), multiple ? QFileDialog::ExistingFiles
                                 : save   ? QFileDialog::AnyFile
                                          : QFileDialog::ExistingFile);
        // The request turns the overwrite question off in every row, but the option is expected
        // only when saving, as opening overwrites nothing.
        QCOMPARE(d->testOption(QFileDialog::DontConfirmOverwrite), save);
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(!d->filter().testFlag(QDir::CaseSensitive));
        // Compared in canonical form, so a symbolic link in the temporary path makes no
        // difference.
        QCOMPARE(QDir(d->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // The name field inside Qt's own file dialog. A native dialog would have no such child, so
        // this relies on DontUseNativeDialog.
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("*.LBL"));
    });
    QtPickers pickers;
    if (multiple)
        QVERIFY(pickers.chooseFiles(req).isEmpty());
    else
        QVERIFY(pickers.chooseFile(req).isEmpty());
    // Proves that a dialog came up and had the right class; an empty answer alone would also come
    // from a picker that shows nothing.
    QVERIFY(seen);
}

void TestPickers::colorAndFont()
{
    QtPickers pickers;
    bool seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Farbe"));
        QCOMPARE(d->currentColor(), QColor(Qt::red));
    });
    // A cancel gives no colour at all, not the starting red, so callers can tell it from choosing
    // red again.
    QCOMPARE(pickers.chooseColor(Qt::red, QStringLiteral("Farbe")), std::nullopt);
    QVERIFY(seen);

    // Reset, or the colour dialog's result would hide a font dialog that never appeared.
    seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QFontDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->objectName(), QStringLiteral("dlgFont"));
        QVERIFY(d->testOption(QFontDialog::ScalableFonts));
        QVERIFY(d->testOption(QFontDialog::DontUseNativeDialog));
    });
    QCOMPARE(pickers.chooseFont(QFont(), QStringLiteral("Schrift"), true), std::nullopt);
    QVERIFY(seen);
}

// The rows need Liberation Sans and DejaVu Sans installed and Arial missing, as the last one tests
// the substitute.
void TestPickers::fontDialogStartsFromTheText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Liberation Sans Bold") << "Liberation Sans" << true << false;
    QTest::newRow("Liberation Sans") << "Liberation Sans" << false << false;
    QTest::newRow("DejaVu Sans, whose regular style is not first") << "DejaVu Sans" << false << false;
    QTest::newRow("DejaVu Sans Bold Oblique") << "DejaVu Sans" << true << true;
    QTest::newRow("a family not installed, bold") << "Arial" << true << false;
}

// OK without a change gives the text back as it was; the dialog shows its style.
void TestPickers::fontDialogStartsFromTheText()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFont initial(family);
    initial.setPointSize(14);
    initial.setBold(bold);
    initial.setItalic(italic);
    // Underline is neither family nor style, so it shows that the remaining attributes also come
    // through the dialog.
    initial.setUnderline(true);
    bool seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QFontDialog *>(w);
        QVERIFY(d);
        seen = true;
        const QFont shown = d->currentFont();
        QCOMPARE(shown.bold(), bold);
        QCOMPARE(shown.italic(), italic);
        QCOMPARE(shown.pointSize(), 14);
        // A missing family opens on the one it is drawn in.
        QCOMPARE(shown.family(), QFontInfo(initial).family());
    }, true);
    const std::optional<QFont> chosen = QtPickers().chooseFont(initial, QStringLiteral("Schrift"), true);
    QVERIFY(seen);
    // Must precede the checks below, which read the optional's value.
    QVERIFY(chosen);
    // The name asked for comes back, not the one shown: Arial stays Arial although the dialog
    // displayed its substitute. A label thus keeps its font name on a machine without that font.
    QCOMPARE(chosen->family(), family);
    QCOMPARE(chosen->bold(), bold);
    QCOMPARE(chosen->italic(), italic);
    QCOMPARE(chosen->pointSize(), 14);
    QVERIFY(chosen->underline());
    // Qt adds the foundry in brackets when several supply the same family; the bracket and the
    // blank before it are cut off.
    QCOMPARE(familyWithoutFoundry(QStringLiteral("Nimbus Sans [urw]")), QStringLiteral("Nimbus Sans"));
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
