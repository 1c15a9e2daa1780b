// SPDX-License-Identifier: GPL-2.0-or-later
// Toolbar pictures that users tell apart: "Label als Grafik speichern" and
// "Bild hinzufügen" must not look like the same picture.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

class TestToolbarIcons : public QObject {
    Q_OBJECT

    // The icon at toolbar size over the grey of the window.
    static QImage render(const QString &name)
    {
        QImage img(22, 22, QImage::Format_RGB32);
        img.fill(QColor(0xC0, 0xC0, 0xC0));
        QSvgRenderer svg(QStringLiteral(VELLORA_SOURCE_DIR "/designer/icons/") + name + QStringLiteral(".svg"));
        if (!svg.isValid())
            return {};
        QPainter p(&img);
        svg.render(&p);
        return img;
    }

private slots:
    void saveAsPictureIsNotAddPicture()
    {
        const QImage ia = render(QStringLiteral("savebmp")), ib = render(QStringLiteral("picture"));
        QVERIFY(!ia.isNull() && !ib.isNull());
        // Share of pixels whose brightness differs by more than a quarter.
        int differ = 0;
        for (int y = 0; y < ia.height(); ++y)
            for (int x = 0; x < ia.width(); ++x)
                if (qAbs(qGray(ia.pixel(x, y)) - qGray(ib.pixel(x, y))) > 64)
                    ++differ;
        const double share = double(differ) / (ia.width() * ia.height());
        QVERIFY2(share > 0.25, qPrintable(QStringLiteral("only %1 % of the pixels differ").arg(share * 100, 0, 'f', 1)));
    }
};

QTEST_MAIN(TestToolbarIcons)
#include "tst_toolbaricons.moc"
