// SPDX-License-Identifier: GPL-2.0-or-later
// Crafted label files: each ends in its message within bounded memory and
// processor time, and leaves nothing half-loaded.
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

#include "common/resourceuse.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

namespace {

// Peak memory (MB) and processor time (ms) of this process so far.
QByteArray crlf(const QStringList &lines)
{
    // Each line, the last one included, ends in CR LF and is stored as Latin-1, one byte a
    // character. An empty string gives an empty line, which still counts as a field of the record.
    QByteArray out;
    for (const QString &l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

// Fifteen lines in a fixed order, each a field by position. Records can be appended directly
// behind them.
QByteArray header()
{
    return crlf({"vellora", "2.0", " 10", " 11", " 5", " 6", " 3", " 9", " 70", " 30", " 2.5", " 0", "", "", ""});
}

// One picture record of twelve lines, beginning with its keyword. The file name has no folder, so
// the picture is looked for beside the label file; the tests write both into m_dir.
QByteArray pictureRecord(const QString &file)
{
    return crlf({"lbl_Bild", file, " 1", " 1", "0", " 20", " 10", "", "", "", "", ""});
}

// A BMP header declaring width × height at 8 bits (one byte a pixel once
// decoded), with no pixels after it: the decoder allocates the declared
// picture all the same.
// With filled, the pixels follow (a sound picture).
QByteArray hollowBmp(int width, int height, bool filled = false)
{
    // The pixels begin after 14 bytes of file header, 40 bytes of info header and a palette of 256
    // entries of 4 bytes: 1078 in all. The numbers below are stored lowest byte first, as the BMP
    // format demands.
    const int offset = 54 + 256 * 4;
    QByteArray b(offset, '\0');
    uchar *d = reinterpret_cast<uchar *>(b.data());
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(offset, d + 2);
    qToLittleEndian<quint32>(offset, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(width, d + 18);
    qToLittleEndian<qint32>(height, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(8, d + 28);
    // BMP rows are padded to a multiple of four bytes: a width of 2001 takes (2001 + 3) / 4 * 4 =
    // 2004 bytes, a width of 2000 stays 2000. The product is computed as qsizetype so that large
    // pictures do not overflow an int.
    if (filled)
        b += QByteArray(qsizetype((width + 3) / 4 * 4) * height, '\x01');
    return b;
}

} // namespace

// Builds label files from the helpers above, reads them with readLabelFile() and checks the
// result, the one message shown and, for refused files, the cost of reading. Label files and
// pictures lie together in m_dir, which is what lets the records name pictures without a folder.
class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes first so that all files are read under the same limit.
        limitAddressSpaceGb(3);
        QVERIFY(m_dir.isValid());
    }

    // What size means depends on the kind: bytes for the three text rows, a number of picture
    // records for the other two.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("message");
        // 32 MB of one line took seconds when each chunk re-scanned the buffer.
        QTest::newRow("no line end, 32 MB") << "oneline" << (32 << 20) << "ist keine gültige Labeldatei !";
        QTest::newRow("first line 70 KB") << "longfirst" << 70'000 << "ist keine gültige Labeldatei !";
        QTest::newRow("caption of 1 MB") << "longfield" << (1 << 20) << "ist keine gültige Labeldatei !";
        // Each picture is under the limit of one picture, together they are not.
        QTest::newRow("20 pictures of 50 Mpx") << "pictures" << 20 << "zu groß";
        QTest::newRow("one picture 20 times, with a large background") << "samepicture" << 20 << "zu groß";
    }

    // Builds the file for the row, reads it once and checks that it was refused with one message,
    // without leftovers in the document and within the limits of time and memory.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(QString, message);

        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".LBL");
        QByteArray content;
        if (kind == u"oneline") {
            content = QByteArray(size, 'x');
        } else if (kind == u"longfirst") {
            // The first line starts with the right word, so it is its length that has to lead to
            // the refusal.
            content = QByteArray("vellora") + QByteArray(size, ' ') + "\r\n";
        } else if (kind == u"longfield") {
            // Header and record start are sound; the reader is well inside the file before it
            // meets a line of 1 MiB.
            content = header() + crlf({"lbl_Text", " 1", " 1", " 1"}) + QByteArray(size, 'A') + "\r\n";
        } else if (kind == u"pictures") {
            content = header();
            for (int i = 0; i < size; ++i) {
                const QString pic = QStringLiteral("bild%1.bmp").arg(i);
                QFile f(m_dir.filePath(pic));
                QVERIFY(f.open(QIODevice::WriteOnly));
                // 10000 x 5000 are 50 million pixels, and twenty different files make 1000
                // million, though each file on disk has just 1078 bytes.
                f.write(hollowBmp(10000, 5000));
                content += pictureRecord(pic);
            }
        } else {
            // Each declares just under 100 million pixels. With gross1 counted once for its twenty
            // records, the three files add up to about 300 million.
            for (const char *name : {"gross1.bmp", "gross2.bmp", "gross3.bmp"}) {
                QFile f(m_dir.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(hollowBmp(10000, 9999));
            }
            // The first picture is decoded once; the third one then passes the budget.
            content = header();
            for (int i = 0; i < size; ++i)
                content += pictureRecord("gross1.bmp");
            content += pictureRecord("gross2.bmp");
            content += crlf({"img_BPic", "gross3.bmp", " 0", " 0", "0", " 20", " 10", "", "", "", "", ""});
        }
        {
            // The block ends the life of f, so the file is flushed and closed before it is read.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Gives back up to 32 MB, so the test's own copy does not take up memory while the file is
        // read.
        content.clear();

        // Taken after the files are built, so just the reading counts. Processor time is used
        // because waiting on a busy machine does not raise it.
        const qint64 cpuBefore = processorMs();
        LabelDocument doc;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Refused);
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY2(prompts.messages.first().text.contains(message), qPrintable(prompts.messages.first().text));
        QCOMPARE(prompts.messages.first().icon, MsgIcon::Stop);
        // Nothing half-loaded.
        QCOMPARE(doc.ObjectCount, 0);
        for (ElementKind kind : kTableKinds)
            QCOMPARE(doc.elementCount(kind), 0);
        QVERIFY(doc.img_BPic.picture.isNull());
        QVERIFY2(processorMs() - cpuBefore < 5000, qPrintable(QString::number(processorMs() - cpuBefore)));
        // The peak belongs to the whole process and does not fall again, so an earlier row can
        // also be the cause of a failure here.
        QVERIFY2(peakMemoryMb() < 1200, qPrintable(QString::number(peakMemoryMb())));
    }

    // Within the budget, a picture used by several records is one decoding.
    void sharedPictureWithinBudget()
    {
        QFile f(m_dir.filePath("klein.bmp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Filled with pixels, because this picture has to load and not just be measured.
        f.write(hollowBmp(2000, 2000, true));
        f.close();
        const QString path = m_dir.filePath("klein.LBL");
        QFile l(path);
        QVERIFY(l.open(QIODevice::WriteOnly));
        l.write(header() + pictureRecord("klein.bmp") + pictureRecord("klein.bmp") + pictureRecord("klein.bmp"));
        l.close();

        LabelDocument doc;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        // Counted for each record the pictures would need 12 million pixels and be refused;
        // counted once, 4 million fit into 5 million.
        ctx.picturePixels = 5'000'000; // one picture of 4 Mpx, three times
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);
        QCOMPARE(doc.ObjectCount, 3);
        QCOMPARE(doc.elementCount(KindPicture), 3);
        // Sharing must not leave a record without its picture: each of the three has the full
        // size.
        for (int i : doc.indices(KindPicture))
            QCOMPARE(doc.lbl_Bild.value(i).picture.pixelSize(), QSize(2000, 2000));
    }

    // A file that cannot be opened says why.
    void cannotOpenSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "nicht vorhanden";
        QTest::newRow("folder") << "folder" << "ein Ordner";
        QTest::newRow("device") << "device" << "keine gewöhnliche Datei";
        QTest::newRow("no permission") << "noread" << "Leseberechtigung";
    }

    // Each kind prepares a path that fails in its own way. The result has to be CannotOpen, not
    // Refused, and the one message holds both the general sentence and the particular reason. The
    // preset path is used for the missing file and is not created by any test.
    void cannotOpenSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = m_dir.filePath("fehlt.LBL");
        if (kind == u"folder") {
            path = m_dir.filePath("ordner.LBL");
            // The folder carries the suffix of a label file, so the name alone does not tell them
            // apart.
            QVERIFY(QDir(m_dir.path()).mkpath("ordner.LBL"));
        } else if (kind == u"device") {
            // This device can be opened and delivers bytes without end, so the kind of file has to
            // be checked before its content is read.
            path = QStringLiteral("/dev/zero");
        } else if (kind == u"noread") {
            // Permission bits do not stop root, so the file would open and the case could not
            // arise.
            if (geteuid() == 0)
                QSKIP("root reads every file");
            path = m_dir.filePath("gesperrt.LBL");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(header());
            f.close();
            // Leaves the owner the right to write but not to read.
            QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
        }
        LabelDocument doc;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::CannotOpen);
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.first().text;
        QVERIFY2(text.contains("konnte nicht geöffnet werden") && text.contains(reason), qPrintable(text));
    }

private:
    QTemporaryDir m_dir;
};

// Written out instead of using QTEST_MAIN. The application object has to exist before the test
// object and outlive it, which the order of the two declarations ensures.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestHostileFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_hostilefiles.moc"
