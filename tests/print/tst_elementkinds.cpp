// SPDX-License-Identifier: GPL-2.0-or-later
// Every element kind, with a value in each field of its record made from its
// descriptor, through the writer, the reader, lbltool dump and the listing: a
// kind added to the descriptors is covered without a line here.
#include "labeldocument.h"
#include "labelfile.h"
#include "listing.h"
#include "recordingsurface.h"
#include "userprompts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Given to the fields marked as paths, so that they name a file from the fixtures and not a
// made-up text.
const QString kPicture = QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp");

// A value other than the prototype's in every field, one the reader keeps.
template <class T> T filled(int seed)
{
    // Holds the defaults from which the values below are made to differ.
    T e{};
    // Raised by one for each field, so that neighbouring fields get different texts and colours
    // and a mix-up between them shows. With seed 20 the first field, if a text, becomes "Wert 21".
    int n = seed;
    for (const Field<T> &f : ElementDescriptor<T>::fields) {
        ++n;
        // A field's member pointer comes in one of several types. The visit calls the lambda with
        // the actual one, and `if constexpr` compiles just the branch that fits it.
        std::visit(
            [&](auto member) {
                // A reference into the element: assigning to it sets the field.
                auto &v = e.*member;
                using V = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QString>)
                    v = f.path ? kPicture : QStringLiteral("Wert %1").arg(n);
                else if constexpr (std::is_same_v<V, QStringList>)
                    v = QStringList{QStringLiteral("erste %1").arg(n), QString(), QStringLiteral("dritte")};
                else if constexpr (std::is_same_v<V, bool>)
                    v = !v;
                else if constexpr (std::is_same_v<V, float>)
                    v = std::clamp(1.25f + float(n), float(std::max(f.lo, 0.0)), float(std::min(f.hi, 60.0)));
                else if constexpr (std::is_same_v<V, std::int16_t>) {
                    // One more than the default, held within the field's range.
                    V c = V(std::clamp(double(v) + 1, f.lo, f.hi));
                    // Where a field accepts only certain numbers, steps on to the next accepted
                    // one. If the default is 0 and 2 the next accepted value, c goes from 1 to 2.
                    // The search ends at the upper limit or 200 above the default, so it cannot
                    // run on for ever.
                    while (f.accepts && !f.accepts(c) && c < std::min(f.hi, double(v) + 200))
                        ++c;
                    v = c;
                } else
                    v = 0x102030 + n;
            },
            f.member);
    }
    // Comes after the loop because it works on the whole element; fields filled after it would
    // overwrite what it set.
    ElementDescriptor<T>::settle(e);
    return e;
}

struct Run {
    int code = -1;
    QByteArray out;
};

// Waits up to a minute. A crash gives -1, which no check takes for success, because exitCode()
// means something only after a normal exit. Standard error is not kept.
Run lbltool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(BIN_DIR "/cli/lbltool"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

} // namespace

// One document with two elements of each kind is written, read back, written again, dumped and
// listed, and each result is compared with the document or the descriptors.
class TestElementKinds : public QObject {
    Q_OBJECT
private slots:
    void everyKindThroughWriterReaderDumpAndListing()
    {
        QTemporaryDir dir;
        LabelDocument doc;
        doc.modifySheet([](SheetFormat &s) {
            s.LabelWidth = 100;
            s.LabelHeight = 80;
        });
        // Kept outside the lambda so that it runs on over all kinds: the first gets seeds 20 and
        // 40, the next 60 and 80.
        int seed = 0;
        // The type_identity argument carries the type T alone, so the lambda runs once per kind
        // without needing an element.
        forEachElementType([&]<class T>(std::type_identity<T>) {
            for (int i = 0; i < 2; ++i) {
                const int idx = doc.NewElement(ElementDescriptor<T>::kind);
                const T e = filled<T>(seed += 20);
                // The whole element is replaced at once, so no field keeps what NewElement() gave
                // it.
                doc.modify<T>(idx, [&](T &n) { n = e; });
            }
        });
        const QString path = dir.filePath(QStringLiteral("alle.LBL"));
        QString error;
        QVERIFY2(writeLabelFile(doc, path, &error), qPrintable(error));

        RecordingPrompts prompts;
        // The prompts record messages instead of showing them; the check below wants none, so the
        // reader must have taken each value without complaint.
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        LabelDocument back;
        QCOMPARE(readLabelFile(path, back, ctx), ReadResult::Read);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));

        // Written back byte for byte.
        const QString again = dir.filePath(QStringLiteral("wieder.LBL"));
        // Written from the document just read. A field the reader dropped would come back as its
        // default and change the bytes.
        QVERIFY(writeLabelFile(back, again, &error));
        QFile a(path), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QCOMPARE(b.readAll(), bytes);

        // The tool reads the first file in its own process, so its output does not depend on the
        // documents held here.
        const Run dump = lbltool({QStringLiteral("dump"), path});
        QCOMPARE(dump.code, 0);
        const QJsonObject json = QJsonDocument::fromJson(dump.out).object();

        RecordingSurface surface;
        // Lists the document that was read back, not the one built above.
        printListing(back, surface, path);
        QStringList listed;
        for (const auto &c : surface.callsOf(QStringLiteral("Print")))
            listed << c.text;

        // A failed check inside this lambda leaves just the lambda, so the other kinds are still
        // compared.
        forEachElementType([&]<class T>(std::type_identity<T>) {
            using D = ElementDescriptor<T>;
            // Also catches a field that the writer leaves out, which comparing the two files
            // cannot: it would be missing from both.
            QCOMPARE(back.table<T>(), doc.table<T>());
            QCOMPARE(back.overlays<T>(), doc.overlays<T>());
            // The line ends on both sides count the tag only where it fills a whole line, not
            // where it is part of a longer text.
            QCOMPARE(int(bytes.count(QByteArray("\r\n") + D::tag + "\r\n")), 2);

            const QJsonArray list = json.value(QLatin1String(D::dumpName)).toArray();
            QCOMPARE(list.size(), 2);
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QJsonObject o = list[i].toObject();
                // The JSON list counts from 0 and the table's elements from 1, so list[0] belongs
                // to table entry 1.
                const T &e = back.table<T>()[int(i) + 1];
                for (const Field<T> &f : D::fields)
                    std::visit(
                        [&](auto member) {
                            const auto &v = e.*member;
                            using V = std::remove_cvref_t<decltype(v)>;
                            const QJsonValue got = o.value(f.dumpKey());
                            // Checked before the value, since a missing key would otherwise read
                            // as 0, false or an empty text; the message names the field.
                            QVERIFY2(!got.isUndefined(), f.name);
                            if constexpr (std::is_same_v<V, QString>)
                                QCOMPARE(got.toString(), v);
                            else if constexpr (std::is_same_v<V, QStringList>)
                                QCOMPARE(got.toVariant().toStringList(), v);
                            else if constexpr (std::is_same_v<V, bool>)
                                QCOMPARE(got.toBool(), v);
                            else if constexpr (std::is_same_v<V, float>)
                                QCOMPARE(float(got.toDouble()), v); // the dump gives a float's digits
                            else
                                QCOMPARE(got.toInt(), int(v));
                        },
                        f.member);
            }
        });
        // Each kind's section in the listing with a position for each of its elements.
        QCOMPARE(int(listed.count(QStringLiteral("Position:"))), 2 * int(kTableKinds.size()));
        // Section headings differ by kind, so they are counted by their common ending.
        const auto sections = std::count_if(listed.begin(), listed.end(),
                                            [](const QString &s) { return s.endsWith(QStringLiteral("-Objekte ->")); });
        QCOMPARE(int(sections), int(kTableKinds.size()));
    }
};

QTEST_MAIN(TestElementKinds)
#include "tst_elementkinds.moc"
