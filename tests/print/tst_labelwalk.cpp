// SPDX-License-Identifier: GPL-2.0-or-later
// The one element walk: order by stacking or by kind, elements left out, and
// the marks drawn in front of everything.
#include "labeldocument.h"
#include "labelwalk.h"
#include "recordingsurface.h"
#include "settings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What each element leaves on the recorder, in call order: B background,
// F frame, T text, P picture, L line; marks as lower-case letters.
QString trace(const RecordingSurface &s)
{
    QString out;
    for (const auto &c : s.calls) {
        if (c.op == u"PaintPicture")
            out += c.args.value(0) == 1 ? u'B' : u'P';
        else if (c.op == u"Box")
            out += u'F';
        else if (c.op == u"Print")
            out += u'T';
        else if (c.op == u"Line")
            out += u'L';
        else if (c.op == u"FilledBox")
            out += u'm';
    }
    return out;
}

// A text, a picture, a line and a frame, created in this order; then the frame to
// the back and the text to the front, as a drop leaves them. A background picture.
void sample(LabelDocument &doc)
{
    const LabelPicture pic = LabelPicture::fromImage(QImage(4, 4, QImage::Format_RGB32));
    const int t = doc.NewElement(KindText);
    doc.modify<TextObject>(t, [](TextObject &x) { x.Caption = QStringLiteral("A"); });
    const int p = doc.NewElement(KindPicture);
    doc.modify<PictureObject>(p, [&](PictureObject &x) {
        x.picture = pic;
        x.Left = 5;
    });
    doc.NewElement(KindLine);
    const int f = doc.NewElement(KindFrame);
    doc.sendToBack({KindFrame, f});
    doc.bringToFront({KindText, t});
    doc.modifyBackground([&](BackgroundPicture &b) {
        b.FileName = QStringLiteral("/x/hg.bmp");
        b.picture = pic;
    });
}

} // namespace

class TestLabelWalk : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.path());
    }

    void order_data()
    {
        QTest::addColumn<bool>("byKind");
        QTest::addColumn<bool>("hidePicture");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stacking, as the view shows") << false << false << false << "BFPLT";
        QTest::newRow("by kind, as printed") << true << false << false << "BFTPL";
        QTest::newRow("hidden picture left out") << false << true << false << "BFLT";
        QTest::newRow("marks after everything, for what was drawn") << false << true << true << "BFLTmmmm";
    }
    void order()
    {
        QFETCH(bool, byKind);
        QFETCH(bool, hidePicture);
        QFETCH(bool, marks);
        QFETCH(QString, expected);
        LabelDocument doc;
        sample(doc);
        RecordingSurface s;
        WalkOptions o;
        o.order = byKind ? WalkOptions::Order::ByKind : WalkOptions::Order::Stacking;
        if (hidePicture)
            o.skip = [](ElementRef r) { return r.kind == KindPicture; };
        QList<ElementRef> marked;
        if (marks)
            o.markElement = [&](DrawingSurface &surface, ElementRef r) {
                marked << r;
                surface.FilledBox(0, 0, 1, 1, ColorBlack);
            };
        drawLabelAsShown(doc, s, o);
        QCOMPARE(trace(s), expected);
        if (marks)
            QCOMPARE(marked, (QList<ElementRef>{ElementRef::background(), {KindFrame, 1}, {KindLine, 1}, {KindText, 1}}));
    }

    // Options the callers differ in: captions, the origin, pictures that fail.
    void captionOriginAndFailures()
    {
        LabelDocument doc;
        sample(doc);
        doc.modify<PictureObject>(1, [](PictureObject &x) {
            x.picture = LabelPicture{};
            x.FileName = QStringLiteral("/x/kaputt.bmp");
        });
        RecordingSurface s;
        WalkOptions o;
        o.X = 100;
        o.Y = 50;
        o.caption = [](int index, const TextObject &t) { return t.Caption + QString::number(index); };
        QStringList failed;
        o.pictureFailed = [&](ElementRef r, const PictureObject &p) {
            QCOMPARE(r, (ElementRef{KindPicture, 1}));
            failed << p.FileName;
        };
        drawLabelAsShown(doc, s, o);
        QCOMPARE(failed, QStringList{"/x/kaputt.bmp"});
        const auto prints = s.callsOf("Print");
        QCOMPARE(prints.size(), 1);
        QCOMPARE(prints[0].text, QStringLiteral("A1"));
        QCOMPARE(prints[0].args, (QList<double>{100, 50}));
        QCOMPARE(s.callsOf("PaintPicture").value(0).args.mid(0, 2), (QList<double>{101, 51})); // background at (1, 1)
    }
};

QTEST_MAIN(TestLabelWalk)
#include "tst_labelwalk.moc"
