// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the built lbltool on label files, as scripts do.
#include "settings.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// BIN_DIR and TESTDATA_DIR must be string literals supplied by the build, since the compiler joins
// them to the paths here.
const QString kTool = QStringLiteral(BIN_DIR "/cli/lbltool");
const QString kSample = QStringLiteral(TESTDATA_DIR "/labels/beispiel.LBL");

// The result of one finished run. A code of -1 marks a run that crashed or had to be killed; the
// tool's own codes checked below are 0, 1 and 2.
struct Run {
    int code = -1;
    QByteArray out, err;
};

// Blocks until the tool has ended and then hands over everything it wrote. The two streams stay
// separate, because the tests check which of them a text went to.
Run lbltool(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool must manage without
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    // A hanging tool is stopped after a minute. The second wait lets QProcess take note of the
    // death, so that the exit status below says CrashExit and the code becomes -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    // The exit code means something only after a normal exit, hence the test before it is used.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Bad output gives a warning and an empty object rather than an abort; the caller's comparisons
// then fail on the missing values. Stray text before or after the object is a parse error too, so
// this also checks that stdout holds nothing but JSON.
QJsonObject parse(const QByteArray &out)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(out, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject())
        qWarning() << "not one JSON object:" << e.errorString() << out.left(200);
    return d.object();
}

} // namespace

// Each test starts the real program and judges it by exit code, stdout and stderr: 0 for done, 1
// for a wrong call, 2 for a file that could not be read or written. The temporary folders last as
// long as the test object, so files written by one slot stay until the end and need names of their
// own.
class TestLblTool : public QObject {
    Q_OBJECT
    QTemporaryDir m_store, m_dir;

private slots:
    // QtTest runs this first and skips all tests if it fails, so an unbuilt tool is reported once
    // instead of in every test.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid() && m_dir.isValid());
        SettingsStore::setFolder(m_store.path());
        QVERIFY2(QFile::exists(kTool), "lbltool is not built");
    }

    void dump()
    {
        const Run r = lbltool({"dump", kSample});
        QCOMPARE(r.code, 0);
        const QJsonObject o = parse(r.out);
        const QJsonObject sheet = o["sheet"].toObject();
        QCOMPARE(sheet["LabelWidth"].toDouble(), 70.5);
        // Searched in the raw bytes because parsing hides the spelling: 70.50 would give the same
        // number.
        QVERIFY(r.out.contains("\"LabelWidth\": 70.5,")); // the float's short form
        QCOMPARE(sheet["LabelsY"].toInt(), 8);
        QCOMPARE(sheet["PaperHeight"].toInt(), 297);
        QCOMPARE(o["link"].toObject()["TableNames"].toArray(), QJsonArray{""});
        QCOMPARE(o["background"].toObject()["Left"].toDouble(), 1.0);

        const QJsonArray texts = o["texts"].toArray();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].toObject()["Kind"].toString(), QStringLiteral(" 1")); // stored text kept
        const QJsonObject right = texts[1].toObject();
        QCOMPARE(right["index"].toInt(), 2);
        QCOMPARE(right["Caption"].toString(), QString::fromUtf8("Müller & Söhne"));
        // The width depends on the fonts installed, so only a lower limit is checked.
        QVERIFY(right["Width"].toDouble() > 5);
        // The text is right-aligned: whatever its width, its right edge stays at 60. A width of 22
        // would put Left at 38. The tolerance takes up float rounding.
        QVERIFY(qAbs(right["Left"].toDouble() + right["Width"].toDouble() - 60.0) < 1e-4); // from its anchor

        // One picture is missing (told at once), the other loads from a path relative to the file.
        QCOMPARE(o["pictures"].toArray().size(), 1);
        QCOMPARE(o["pictures"].toArray()[0].toObject()["FileName"].toString(),
                 QStringLiteral("../../fixtures/pictures/pal1.bmp"));
        const QJsonObject line = o["lines"].toArray()[0].toObject();
        QCOMPARE(line["Overlay"].toObject()["Width"].toDouble(), 21.0);
        QCOMPARE(o["frames"].toArray()[0].toObject()["Overlay"].toObject()["Height"].toDouble(), 2.0);
        // Two texts, one picture, one line and one frame. The picture that was not found is not
        // counted.
        QCOMPARE(o["ObjectCount"].toInt(), 5);

        // The missing picture is a message within the dump, not a failure: the exit code above is
        // still 0.
        const QJsonArray messages = o["messages"].toArray();
        QCOMPARE(messages.size(), 1);
        const QJsonObject m = messages[0].toObject();
        QCOMPARE(m["title"].toString(), QStringLiteral("Label-Fehler"));
        QCOMPARE(m["icon"].toString(), QStringLiteral("stop"));
        QCOMPARE(m["text"].toString(), QStringLiteral("Grafikdatei nicht gefunden:\r\nfehlt.bmp")); // as stored
    }

    // Codes under their file's field names.
    void dumpCodes()
    {
        const QString path = m_dir.filePath("code.LBL");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A minimal label file with CRLF line ends: the head, then one lbl_Code block. Its lines
        // are, in order, kind, left, top, width, height, caption, symbology, show-text flag,
        // colour and option.
        f.write("vellora\r\n2.0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 1\r\n 1\r\n 70\r\n 30\r\n 0\r\n 0\r\n\r\n\r\n\r\n"
                "lbl_Code\r\n 1\r\n 5\r\n 2.5\r\n 40\r\n 15\r\n007\r\n 13\r\n0\r\n 255 \r\n 0\r\n\r\n\r\n\r\n\r\n");
        // Closing flushes the buffer; the tool, being another process, would otherwise find an
        // incomplete file.
        f.close();
        const Run r = lbltool({"dump", path});
        QCOMPARE(r.code, 0);
        const QJsonArray codes = parse(r.out)["codes"].toArray();
        QCOMPARE(codes.size(), 1);
        // The whole object is compared, so an extra field fails as well as a missing one. Kind
        // keeps its leading blank and Caption its zeros because both are text, while " 255 "
        // becomes the number 255 and "0" becomes false.
        QCOMPARE(codes[0].toObject(), (QJsonObject{{"index", 1}, {"Kind", " 1"}, {"Left", 5}, {"Top", 2.5},
                                                   {"Width", 40}, {"Height", 15}, {"Caption", "007"},
                                                   {"Symbology", 13}, {"ShowText", false}, {"ForeColor", 255},
                                                   {"Option", 0}}));
        QCOMPARE(parse(r.out)["ObjectCount"].toInt(), 1);
    }

    void dumpRefusedAndMissing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // An existing file of another kind and a path that cannot be opened share exit code 2;
        // only the message title tells them apart.
        QTest::newRow("not a label file") << QStringLiteral(FIXTURES_DIR "/pictures/pal1.bmp") << "Achtung";
        QTest::newRow("missing") << QStringLiteral("/nirgends/da.LBL") << "Fehler beim Laden";
    }
    void dumpRefusedAndMissing()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        const Run r = lbltool({"dump", path});
        QCOMPARE(r.code, 2);
        const QJsonObject o = parse(r.out); // printed all the same
        QCOMPARE(o["texts"].toArray().size(), 0);
        const QJsonArray messages = o["messages"].toArray();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].toObject()["title"].toString(), title);
    }

    void resave()
    {
        const QString out = m_dir.filePath("neu.LBL");
        const Run r = lbltool({"resave", kSample, out});
        QCOMPARE(r.code, 0);
        // Unlike dump, which puts the message into its JSON, resave reports it on stderr.
        QVERIFY(r.err.contains("Grafikdatei nicht gefunden")); // what the reader said
        QVERIFY(QFile::exists(out));

        // It reads back to the same document. Written into another folder, the picture
        // named relative to the sample's folder is written in full, so it is still found.
        const QJsonObject before = parse(lbltool({"dump", kSample}).out);
        const QJsonObject after = parse(lbltool({"dump", out}).out);
        // Only the picture that loaded was written, so the copy has nothing missing to report.
        QCOMPARE(after["messages"].toArray().size(), 0);
        const QJsonArray pictures = after["pictures"].toArray();
        QCOMPARE(pictures.size(), 1);
        // Paths are compared as text, so the expected one is made absolute and freed of ".." steps
        // first.
        QCOMPARE(pictures[0].toObject()["FileName"].toString(),
                 QDir::cleanPath(QFileInfo(QStringLiteral(FIXTURES_DIR "/pictures/pal1.bmp")).absoluteFilePath()));
        QCOMPARE(after["texts"], before["texts"]);
        QCOMPARE(after["lines"], before["lines"]);
        QCOMPARE(after["frames"], before["frames"]);
        QCOMPARE(after["sheet"], before["sheet"]);
        QCOMPARE(after["ObjectCount"].toInt(), 5);

        // A target that cannot be created and a source that is no label file both count as file
        // errors, not as wrong calls.
        QCOMPARE(lbltool({"resave", kSample, "/nirgends/neu.LBL"}).code, 2);
        QCOMPARE(lbltool({"resave", QStringLiteral(FIXTURES_DIR "/pictures/pal1.bmp"), out}).code, 2);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"zeigen"};
        QTest::newRow("dump without file") << QStringList{"dump"};
        // The sample exists, so it is the missing second name that makes this call fail.
        QTest::newRow("resave with one file") << QStringList{"resave", kSample};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = lbltool(args);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Aufruf: lbltool"));
        // A script reading JSON from stdout must not receive the usage text there.
        QVERIFY(r.out.isEmpty());
    }

    // Help goes to stdout with status 0; after a command it is that command's call, never a file name.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("shows");
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Aufruf: lbltool BEFEHL");
        QTest::newRow("-h") << QStringList{"-h"} << QByteArray("Aufruf: lbltool BEFEHL");
        // The line break right after the file name pins that dump takes nothing further.
        QTest::newRow("dump --help") << QStringList{"dump", "--help"} << QByteArray("Aufruf: lbltool dump DATEI.LBL\n");
        QTest::newRow("print -h") << QStringList{"print", "-h"} << QByteArray("--records BEREICHE");
        QTest::newRow("sheets --help") << QStringList{"sheets", "--help"} << QByteArray("Aufruf: lbltool sheets");
    }
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, shows);
        const Run r = lbltool(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(shows), r.out.constData());
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    }
};

// Creates only a QCoreApplication, so the test itself runs without a display.
QTEST_GUILESS_MAIN(TestLblTool)
#include "tst_lbltool.moc"
