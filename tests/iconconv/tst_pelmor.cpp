// SPDX-License-Identifier: GPL-2.0-or-later
// The icon converter: output name, the drawn bitmap, replacing, and failures
// that must leave the folder as it was.
#include "form1.h"
#include "iconconversion.h"
#include "settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <QtEndian>

#include <unistd.h>

namespace {

// Answers the file dialog from a script and records the messages.
class ScriptedForm : public Form1 {
public:
    // One showMessage call. The entries stay in call order, and the tests check their number too,
    // so a missing or repeated report fails.
    struct Message {
        QString title, text;
        bool warning;
    };
    QStringList answers;  // paths the dialog returns; empty string is a cancel
    // When set, chooseIcon goes on to Form1's own dialog, while messages are still only recorded.
    bool useRealDialog = false;
    QList<Message> messages;

protected:
    // With a scripted answer cmdOpen_Click needs no one to operate a dialog, so a test can call it
    // and check the outcome on the next line.
    QString chooseIcon() override
    {
        if (useRealDialog)
            return Form1::chooseIcon();
        // Answers are used up from the front, one per dialog. Once the list is empty, each further
        // dialog counts as cancelled instead of failing.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // Nothing is shown here, so no message box can hold up the test.
    void showMessage(const QString &title, const QString &text, bool warning) override
    {
        messages.append({title, text, warning});
    }
};

// FIXTURES_DIR has to be a string literal set by the build, because it is joined to the literal
// after it at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR "/pictures/") + name;
}

// A file that can't be opened gives the same empty result as an empty file. Callers therefore
// check for known contents and don't take an empty array as proof of anything.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE only leave the function they stand in. If writing fails here, the test is
// marked as failed, but the calling test function still runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An icon with an opaque, a transparent and a half-transparent pixel.
QImage alphaIcon()
{
    // The image starts out uninitialised, so the fill is needed for the three pixels that are not
    // set below. ARGB32 is not premultiplied and keeps the half-transparent blue as (0, 0, 255)
    // with alpha 128.
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(0, 0, qRgba(200, 0, 0, 255));
    img.setPixel(2, 0, qRgba(0, 0, 255, 128));
    img.setPixel(1, 1, qRgba(0, 120, 0, 255));
    return img;
}

// An icon file whose one entry is a PNG, as larger icons are stored.
QByteArray pngIcon(const QImage &img)
{
    // The PNG is made first because its size goes into the directory entry that comes before it in
    // the file.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the fields of an icon file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // File header of 6 bytes: reserved, type 1 for an icon, and one entry.
    out << quint16(0) << quint16(1) << quint16(1);
    // Directory entry of 16 bytes. Width and height have one byte each, so the picture must stay
    // below 256 pixels a side. The last field is where the PNG starts: 6 + 16 = 22.
    out << quint8(img.width()) << quint8(img.height()) << quint8(0) << quint8(0) << quint16(1)
        << quint16(32) << quint32(png.size()) << quint32(22);
    return ico + png;
}

// Gives the colour expected in the bitmap, which has no alpha: the icon's pixel laid over white.
// Worked out here separately, so that it can check the converter's own drawing.
QRgb overWhite(QRgb c)
{
    const int a = qAlpha(c);
    // Adding 127 before dividing by 255 rounds to the nearest value. For alpha 128, a channel of 0
    // gives (0 + 255 * 127 + 127) / 255 = 127, and a channel of 255 stays 255.
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

} // namespace

// Tests the converter in two ways: inside this process through ScriptedForm and IconConversion,
// and as the built program through pelmor(). Tests that touch files make their own temporary
// folder, so they don't depend on each other's results; only the home folder is shared.
class TestPelmor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outputName_data();
    void outputName();
    void convertsBesideTheIcon_data();
    void convertsBesideTheIcon();
    void transparentBecomesWhite();
    void replacesEarlierBitmapLeavingNothingElse();
    void failuresKeepTheFolder_data();
    void failuresKeepTheFolder();
    void readOnlyFolder();
    void cancelDoesNothing();
    void realDialogChoosesLowerCaseIcon();
    void windowControls();
    void commandLineConverts();
    void commandLineFailures_data();
    void commandLineFailures();
    void commandLineReadOnlyFolder();
    void namesWithControls_data();
    void namesWithControls();

private:
    // The status stays -1 when the program did not start, crashed or ran out of time, so a check
    // for 0 or 2 fails in each of these cases.
    struct Run {
        int status = -1;
        QStringList out, err;
    };
    // pelmor with arguments, without any display to open a window on.
    static Run pelmor(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // An inherited platform such as offscreen would let a GUI start even without a display,
        // and the test would no longer show that arguments work without one.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        // Runs the program from the build folder, so it has to be built before these tests run.
        p.start(QStringLiteral(BIN_DIR "/iconconv/pelmor"), args);
        Run r;
        // waitForFinished also returns false when the program could not be started. On a timeout
        // the process is killed when p goes out of scope.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.status = p.exitCode();
        // One entry per line. Skipping empty parts drops the piece after the last line break,
        // which would otherwise count as a line, but it also hides blank lines in the output.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return r;
    }

    // A member, so that the folder lasts as long as the test object and is removed with it.
    QTemporaryDir m_home;
};

void TestPelmor::initTestCase()
{
    // Test mode redirects the places for settings, data and caches, but not the documents folder,
    // which is why HOME is changed as well.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    // A home of our own, so the dialog's start in the documents folder can be seen.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The folder has to exist for the dialog to open in it; realDialogChoosesLowerCaseIcon
    // compares against this path.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
    // pelmor keeps no settings; the store is still kept away from the real one.
    SettingsStore::setFolder(m_home.path());
}

// The rows pin down one rule: the last three characters are replaced by BMP, whatever they are. No
// dot is looked for, so only a three-letter extension gives a tidy name.
void TestPelmor::outputName_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("bitmap");
    QTest::newRow("lower-case ico") << "/icons/disk.ico" << "/icons/disk.BMP";
    QTest::newRow("upper-case ICO") << "/icons/DISK.ICO" << "/icons/DISK.BMP";
    // Only "con" is cut off, which leaves "disk.i" in front of BMP.
    QTest::newRow("four-letter extension") << "/icons/disk.icon" << "/icons/disk.iBMP";
    // The cut takes "k.i", so the dot goes too and "dis" remains.
    QTest::newRow("one-letter extension") << "/icons/disk.i" << "/icons/disBMP";
    QTest::newRow("no extension") << "/icons/disk" << "/icons/dBMP";
    QTest::newRow("dot in folder name") << "/a.b/icon" << "/a.b/iBMP";
    // With fewer than three characters the whole name is replaced, and nothing may be read before
    // its start.
    QTest::newRow("shorter than three") << "ab" << "BMP";
    // A character outside the BMP counts once and is not cut in half.
    QTest::newRow("emoji before dot") << QString::fromUtf8("/i/a\xF0\x9F\x98\x80.x")
                                      << QStringLiteral("/i/aBMP");
    // The last three characters are the dot and both emojis, which take five UTF-16 units. Cutting
    // three units instead would leave the dot and half an emoji.
    QTest::newRow("emoji extension") << QString::fromUtf8("/i/ab.\xF0\x9F\x98\x80\xF0\x9F\x98\x80")
                                     << QStringLiteral("/i/abBMP");
}

void TestPelmor::outputName()
{
    QFETCH(QString, icon);
    QFETCH(QString, bitmap);
    QCOMPARE(IconConversion::bitmapPathFor(icon), bitmap);
}

void TestPelmor::convertsBesideTheIcon_data()
{
    QTest::addColumn<QByteArray>("iconBytes");
    QTest::addColumn<QString>("name");
    // A fixture that can't be read gives empty bytes here and shows up in the test as an expected
    // icon that is null.
    QTest::newRow("1 bpp, 16x16") << readAll(fixture(QStringLiteral("black_and_white.ico")))
                                  << "disk.ico";
    // Also covers a name with a space and umlauts, and an upper-case extension.
    QTest::newRow("several sizes and depths")
        << readAll(fixture(QStringLiteral("multiple_entries_with_different_bit_depth.ico")))
        << "Mehrere Größen.ICO";
    QTest::newRow("PNG stored in the icon") << pngIcon(alphaIcon()) << "png.ico";
}

void TestPelmor::convertsBesideTheIcon()
{
    QFETCH(QByteArray, iconBytes);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString icon = dir.filePath(name);
    writeBytes(icon, iconBytes);
    // Qt's reader gives the expected picture without being told which entry to take. For the file
    // with several sizes, the form must arrive at the same entry.
    const QImage expectedIcon = QImageReader(icon).read();
    QVERIFY(!expectedIcon.isNull());

    ScriptedForm form;
    form.answers << icon;
    form.cmdOpen_Click();

    // Built by hand rather than with bitmapPathFor, so the name is checked independently. This
    // works because the names in the rows all have three-letter extensions.
    const QString bmp = icon.chopped(3) + QStringLiteral("BMP");
    QCOMPARE(form.messages.size(), 1);
    QCOMPARE(form.messages[0].title, Form1::AppTitle);
    QCOMPARE(form.messages[0].text, QStringLiteral("Bild wurde umgewandelt:\r\n") + bmp);
    QVERIFY(!form.messages[0].warning);

    // Both areas show the icon at its own size.
    QCOMPARE(form.picICO()->picture().size(), expectedIcon.size());
    QCOMPARE(form.picICO()->size(), expectedIcon.size());
    QCOMPARE(form.picBMP()->size(), expectedIcon.size());

    const QByteArray bytes = readAll(bmp);
    QVERIFY(bytes.startsWith("BM"));
    // The bits per pixel stand at byte 28: a 14-byte file header plus 14 bytes into the info
    // header. 24 bits means no palette and no alpha.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(24));
    const QImage written = QImage::fromData(bytes, "BMP");
    QCOMPARE(written.size(), expectedIcon.size());
    // Images in different formats compare as unequal, so the file's picture is converted first.
    // This also requires the shown picture to be RGB32.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), form.picBMP()->picture());
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x) {
            // Half-transparent pixels may round either way.
            const QRgb got = written.pixel(x, y), want = overWhite(expectedIcon.pixel(x, y));
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 1 && qAbs(qGreen(got) - qGreen(want)) <= 1
                         && qAbs(qBlue(got) - qBlue(want)) <= 1,
                     qPrintable(QStringLiteral("%1,%2: %3 not %4").arg(x).arg(y)
                                    .arg(got, 0, 16).arg(want, 0, 16)));
        }
}

// The colours are written out here and not taken from overWhite, so a mistake in that helper can't
// hide one in the converter.
void TestPelmor::transparentBecomesWhite()
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("alpha.ico"));
    QVERIFY(QImageWriter(icon, "ico").write(alphaIcon()));
    ScriptedForm form;
    form.answers << icon;
    form.cmdOpen_Click();
    // The format is fixed to BMP; a file of another kind would give a null image and fail the size
    // check.
    const QImage written(dir.filePath(QStringLiteral("alpha.BMP")), "BMP");
    QCOMPARE(written.size(), QSize(3, 2));
    QCOMPARE(written.pixel(0, 0), qRgb(200, 0, 0));
    QCOMPARE(written.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(written.pixel(0, 1), qRgb(255, 255, 255));
    QCOMPARE(written.pixel(1, 1), qRgb(0, 120, 0));
    // Red at alpha 128 over white comes to 127, and blue stays at 255. The margin of 2 allows for
    // rounding in storing and blending.
    const QRgb half = written.pixel(2, 0);
    QVERIFY2(qAbs(qRed(half) - 127) <= 2 && qAbs(qBlue(half) - 255) <= 2,
             qPrintable(QString::number(half, 16)));
}

void TestPelmor::replacesEarlierBitmapLeavingNothingElse()
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("disk.ico"));
    const QString bmp = dir.filePath(QStringLiteral("disk.BMP"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));
    // The earlier file is no bitmap and is longer than the new one: 16 x 16 pixels at 24 bits need
    // 54 + 16 * 48 = 822 bytes.
    writeBytes(bmp, QByteArray(5000, 'x'));

    ScriptedForm form;
    // Two answers for two clicks on the same form, so converting again in an open window is
    // covered too.
    form.answers << icon << icon;
    form.cmdOpen_Click();
    const QByteArray first = readAll(bmp);
    QVERIFY(first.startsWith("BM"));
    // The second run replaces the first one's file with the same picture.
    QFile::remove(icon);
    // This icon is 3 x 2 instead of 16 x 16, so the size check below can tell the second bitmap
    // from the first.
    QVERIFY(QImageWriter(icon, "ico").write(alphaIcon()));
    form.cmdOpen_Click();
    QCOMPARE(form.messages.size(), 2);
    QVERIFY(!form.messages[1].warning);
    QCOMPARE(QImage(bmp, "BMP").size(), QSize(3, 2));
    // Hidden and system entries are listed so that a leftover temporary file would be seen. The
    // listing is sorted by name, which fixes the order of the expected list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("disk.BMP"), QStringLiteral("disk.ico")}));
}

void TestPelmor::failuresKeepTheFolder_data()
{
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<bool>("goodIcon");
    QTest::addColumn<QByteArray>("iconBytes");  // written when the icon is not good
    QTest::addColumn<bool>("bitmapIsFolder");
    // A piece of the German message that must appear, so that a failure for some other cause does
    // not pass.
    QTest::addColumn<QString>("reason");

    QTest::newRow("not an icon") << "broken.ico" << false << QByteArray("no icon in here at all")
                                 << false << "kein Icon oder sie ist beschädigt";
    QTest::newRow("empty file") << "empty.ico" << false << QByteArray() << false
                                << "kein Icon oder sie ist beschädigt";
    // 22 bytes are the 6-byte header and one 16-byte directory entry, which then points to picture
    // data that is not there.
    const QByteArray headerOnly = readAll(fixture(QStringLiteral("black_and_white.ico"))).left(22);
    QTest::newRow("directory only, no image") << "cut.ico" << false << headerOnly << false
                                              << "kein Icon oder sie ist beschädigt";
    // The icon itself can be read here, so the failure comes only when the bitmap is to be
    // written.
    QTest::newRow("folder where the bitmap goes") << "disk.ico" << true << QByteArray() << true
                                                  << "Ordner";
    // A good icon under a name that maps onto itself must not be overwritten.
    QTest::newRow("bitmap name is the icon") << "disk.BMP" << true << QByteArray() << false
                                             << "aus denen gelesen wird";
}

void TestPelmor::failuresKeepTheFolder()
{
    QFETCH(QString, iconName);
    QFETCH(bool, goodIcon);
    QFETCH(QByteArray, iconBytes);
    QFETCH(bool, bitmapIsFolder);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString icon = dir.filePath(iconName);
    // For "disk.BMP" this gives the icon's own path. The comparisons of bmp with icon below keep
    // the setup from overwriting the icon in that case.
    const QString bmp = IconConversion::bitmapPathFor(icon);
    if (goodIcon)
        QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));
    else
        writeBytes(icon, iconBytes);
    if (bitmapIsFolder)
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(bmp).fileName()));
    else if (bmp != icon)
        writeBytes(bmp, "earlier bitmap");
    // Taken after the setup is complete, so any later difference comes from the conversion.
    const QByteArray iconBefore = readAll(icon);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    ScriptedForm form;
    const QImage shownBefore = form.picBMP()->picture();
    form.answers << icon;
    form.cmdOpen_Click();

    QCOMPARE(form.messages.size(), 1);
    QVERIFY(form.messages[0].warning);
    QCOMPARE(form.messages[0].title, Form1::AppTitle);
    QVERIFY2(form.messages[0].text.contains(reason), qPrintable(form.messages[0].text));
    // A percent sign would mean that a placeholder such as %1 was left unfilled.
    QVERIFY(!form.messages[0].text.contains(u'%'));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(readAll(icon), iconBefore);
    if (!bitmapIsFolder && bmp != icon)
        QCOMPARE(readAll(bmp), QByteArray("earlier bitmap"));
    // The shown picture must stay only when the icon could not be read. With a good icon the test
    // leaves open whether it is drawn before writing fails.
    if (!goodIcon)
        QCOMPARE(form.picBMP()->picture(), shownBefore);
}

void TestPelmor::readOnlyFolder()
{
    if (::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("disk.ico"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));
    // Read and execute rights let the icon be opened, but no file can be created in the folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    ScriptedForm form;
    form.answers << icon;
    form.cmdOpen_Click();
    // Write access comes back before the first check, because a failing check leaves the function
    // at once and the temporary folder could then not be cleared away.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(form.messages.size(), 1);
    QVERIFY(form.messages[0].warning);
    QVERIFY(form.messages[0].text.contains(QStringLiteral("disk.BMP")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("disk.ico")});
}

void TestPelmor::cancelDoesNothing()
{
    ScriptedForm form;
    form.answers << QString();
    form.cmdOpen_Click();
    QVERIFY(form.messages.isEmpty());
    // A null picture shows that no icon was loaded at all.
    QVERIFY(form.picICO()->picture().isNull());
}

// Runs fn once the dialog is really up, however busy the machine is.
static void whenShown(QDialog *d, std::function<void()> fn)
{
    // The dialog owns the timer, so a dialog that is never shown takes it along when destroyed.
    auto *t = new QTimer(d);
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, d, [d, t, fn] {
        if (!d->isVisible())
            return;
        // Stopped before fn runs, because fn may wait in an event loop of its own, where the timer
        // would fire again and start fn a second time. Deletion is put off because this code runs
        // inside the timer's own signal.
        t->stop();
        t->deleteLater();
        fn();
    });
    t->start();
}

void TestPelmor::realDialogChoosesLowerCaseIcon()
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("klein.ico"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));

    ScriptedForm form;
    form.useRealDialog = true;
    // The form hands out its dialog before it is shown, so the settings can be checked and the
    // timer attached ahead of the click.
    QFileDialog *d = form.dlg();
    QCOMPARE(d->windowTitle(), QStringLiteral("Icon wählen"));
    QCOMPARE(QDir(d->directory()).absolutePath(), QDir(m_home.filePath(QStringLiteral("Documents"))).absolutePath());
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);

    bool listed = false;
    QString shownFilter;
    // Set up before cmdOpen_Click, which returns only after the dialog closes. That also keeps the
    // locals captured by reference alive while this runs.
    whenShown(d, [&] {
        // The object names looked up here belong to the widgets of Qt's own dialog. If one is not
        // found, its step is skipped and the checks after the click report it.
        if (auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            shownFilter = types->currentText();
        d->setDirectory(dir.path());
        // The name filter must show a lower-case name on a file system that tells case apart.
        auto *view = d->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (view) {
            const auto shows = [view] {
                // Asked for afresh on each try, because the listing fills in the background after
                // the change of folder.
                const QModelIndex root = view->rootIndex();
                QStringList names;
                for (int r = 0; r < view->model()->rowCount(root); ++r)
                    names << view->model()->index(r, 0, root).data().toString();
                return names.contains(QLatin1String("klein.ico"));
            };
            // Never leave the dialog open: accept whatever the listing showed.
            listed = QTest::qWaitFor(shows, 5000);
        }
        // As a user would: type the name and press Enter.
        if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            edit->setText(QStringLiteral("klein.ico"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // If Enter did not close the dialog, it is closed here; otherwise the click would never
        // return and the test would hang.
        if (d->isVisible())
            d->reject();
    });
    form.cmdOpen_Click();
    QCOMPARE(shownFilter, QStringLiteral("Icons (*.ICO)")); // the pattern in view, in one spelling
    QVERIFY(listed);
    QCOMPARE(form.messages.size(), 1);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("klein.BMP"))));

    // Cancelled the second time: nothing more happens.
    whenShown(d, [d] { d->reject(); });
    // The same dialog is opened again. The count of messages stays at one, which shows that the
    // earlier choice is not converted a second time.
    form.cmdOpen_Click();
    QCOMPARE(form.messages.size(), 1);
}

void TestPelmor::windowControls()
{
    // The plain form is enough, since nothing here opens the dialog or reports a message.
    Form1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Icon-BMP Umwandlung"));
    const auto *label1 = form.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label1);
    QCOMPARE(label1->text(), QStringLiteral("Dieses Programm wandelt eine Icon-Datei (*.ico) in eine "
                                            "Bitmapgrafik (*.bmp) um."));
    const auto *cmd = form.findChild<QPushButton *>(QStringLiteral("cmdOpen"));
    QVERIFY(cmd);
    QCOMPARE(cmd->text(), QStringLiteral("Icon wählen"));
    QCOMPARE(cmd->accessibleName(), cmd->text());
    QCOMPARE(form.findChildren<QPushButton *>().size(), 1);
    // The brackets are part of the object name, not an index that Qt evaluates.
    const auto *cap0 = form.findChild<QLabel *>(QStringLiteral("Label2(0)"));
    const auto *cap1 = form.findChild<QLabel *>(QStringLiteral("Label2(1)"));
    QVERIFY(cap0 && cap1);
    QCOMPARE(cap0->text(), QStringLiteral("Icon"));
    QCOMPARE(cap1->text(), QStringLiteral("Bitmap"));
    // The buddy ties each caption to its own picture area, so swapped captions would be noticed.
    QCOMPARE(cap0->buddy(), form.picICO());
    QCOMPARE(cap1->buddy(), form.picBMP());
    QCOMPARE(form.picICO()->objectName(), QStringLiteral("picICO"));
    QCOMPARE(form.picBMP()->objectName(), QStringLiteral("picBMP"));
    QCOMPARE(form.picICO()->accessibleName(), QStringLiteral("Icon"));
    QCOMPARE(form.picBMP()->accessibleName(), QStringLiteral("Bitmap"));
    QCOMPARE(form.dlg()->objectName(), QStringLiteral("dlg"));

    // A drawn picture area is white where nothing is drawn and keeps its picture.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // bitmapOf has already laid the icon over white, so the transparent pixel at (1, 0) is white
    // and the opaque one at (0, 0) keeps its red.
    form.picBMP()->setPicture(IconConversion::bitmapOf(alphaIcon()));
    const QImage grabbed = form.picBMP()->grab().toImage();
    QCOMPARE(grabbed.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(grabbed.pixel(0, 0), qRgb(200, 0, 0));
}

// Named icons convert beside themselves, as the window converts them, one line each.
void TestPelmor::commandLineConverts()
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("disk.ico")), two = dir.filePath(QStringLiteral("bunt.ico"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), one));
    QVERIFY(QFile::copy(fixture(QStringLiteral("multiple_entries_with_different_bit_depth.ico")), two));

    Run r = pelmor({one});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringList{QStringLiteral("Bild wurde umgewandelt: ") + dir.filePath(QStringLiteral("disk.BMP"))});
    QVERIFY(r.err.isEmpty());
    QString error;
    // The file is compared with what the window's functions make of the same icon, so both ways
    // must give the same pixels.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("disk.BMP"))).convertToFormat(QImage::Format_RGB32),
             IconConversion::bitmapOf(IconConversion::loadIcon(one, &error)));

    // disk.BMP is still there from the first run, so this run also replaces a file. The output
    // lines must follow the order of the arguments.
    r = pelmor({one, two});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, (QStringList{QStringLiteral("Bild wurde umgewandelt: ") + dir.filePath(QStringLiteral("disk.BMP")),
                                 QStringLiteral("Bild wurde umgewandelt: ") + dir.filePath(QStringLiteral("bunt.BMP"))}));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("bunt.BMP"))).size(), IconConversion::loadIcon(two, &error).size());
}

// A failure is reported in German on stderr and gives status 2; the other icons still convert.
void TestPelmor::commandLineFailures_data()
{
    // Chooses the setup in the test. For "missing" no branch applies, so the bad icon is simply
    // never created.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not an icon") << "text" << QStringLiteral("kein Icon");
    QTest::newRow("missing") << "missing" << QStringLiteral("nicht vorhanden");
    QTest::newRow("bitmap name taken by a folder") << "folder" << QStringLiteral("Ordner");
}
void TestPelmor::commandLineFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("gut.ico")), bad = dir.filePath(QStringLiteral("schlecht.ico"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), good));
    if (kind == u"text")
        writeBytes(bad, "kein Bild");
    else if (kind == u"folder") {
        QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), bad));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("schlecht.BMP")));
    }
    // The bad icon comes first, which shows that a failure does not stop the ones after it.
    const Run r = pelmor({bad, good});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QStringList{QStringLiteral("Bild wurde umgewandelt: ") + dir.filePath(QStringLiteral("gut.BMP"))});
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err[0].contains(reason) && r.err[0].contains(QStringLiteral("schlecht")), qPrintable(r.err[0]));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("gut.BMP"))).isFile());
    // In the folder case the name exists from the setup, so only the other cases can check that
    // nothing was created.
    if (kind != u"folder")
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("schlecht.BMP"))));
}

void TestPelmor::commandLineReadOnlyFolder()
{
    if (::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("disk.ico"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const Run r = pelmor({icon});
    // Restored before the checks, so that the temporary folder can be removed even if one of them
    // fails.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err[0].contains(QStringLiteral("Berechtigung")), qPrintable(r.err[0]));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("disk.ico")});
}

// A file name's line breaks and terminal controls are shown escaped: each
// report stays one line and cannot rewrite the terminal around it.
void TestPelmor::namesWithControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Line break and tab have short forms; the other controls below become \x and two hex digits.
    QTest::newRow("line break") << "a\nb" << "a\\nb";
    QTest::newRow("tab") << "a\tb" << "a\\tb";
    QTest::newRow("escape sequence") << "a\x1b[2Jb" << "a\\x1b[2Jb";
    QTest::newRow("carriage return") << "a\rb" << "a\\x0db";
    // The C1 control is added as a QChar because a lone byte 9b is not valid UTF-8. The separate
    // "b" keeps it from being read as a further hex digit.
    QTest::newRow("delete and C1 control") << QString("a\x7f") + QChar(0x9b) + "b" << "a\\x7f\\x9bb";
    QTest::newRow("umlauts stay") << "Größe €" << "Größe €";
}
void TestPelmor::namesWithControls()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(IconConversion::shownName(name), shown);

    QTemporaryDir dir;
    // One icon that exists and one that doesn't, so the escaped name is checked both on standard
    // output and on standard error.
    const QString icon = dir.filePath(name + ".ico"), missing = dir.filePath(name + "-fehlt.ico");
    QVERIFY(QFile::copy(fixture(QStringLiteral("black_and_white.ico")), icon));
    const Run r = pelmor({icon, missing});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QStringList{QStringLiteral("Bild wurde umgewandelt: ") + dir.path() + "/" + shown + ".BMP"});
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err[0].contains(dir.path() + "/" + shown + "-fehlt.ico"), qPrintable(r.err[0]));
    // Escaping is for the report only: the bitmap on disk carries the name with its real control
    // characters.
    QVERIFY(QFileInfo(dir.filePath(name + ".BMP")).isFile());
}

// Creates the QApplication that the widgets need and then runs the private slots, with
// initTestCase before all tests.
QTEST_MAIN(TestPelmor)
#include "tst_pelmor.moc"
