// SPDX-License-Identifier: GPL-2.0-or-later
// zpl2png PROGRAM.zpl PREFIX: writes each graphic of a ZPL program (^GFA fields,
// ~DG downloads) as PREFIX-N.png and prints "N WIDTHxHEIGHT PWxLL" for each;
// for the shell tests that scan what a label printer would get.
#include "support/zplimage.h"

#include <QFile>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: zpl2png PROGRAM.zpl PREFIX\n", stderr);
        return 1;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QList<ZplGraphic> graphics = readZplGraphics(in.readAll());
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        const ZplGraphic &g = graphics[i];
        // A quiet zone around the label, as the liner gives it.
        QImage framed(g.image.width() + 40, g.image.height() + 40, QImage::Format_Grayscale8);
        framed.fill(255);
        for (int y = 0; y < g.image.height(); ++y)
            for (int x = 0; x < g.image.width(); ++x)
                framed.setPixel(x + 20, y + 20, g.image.pixel(x, y));
        if (!framed.save(QStringLiteral("%1-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(i + 1)))
            return 2;
        std::printf("%d %dx%d %dx%d\n", int(i + 1), g.image.width(), g.image.height(), g.declared.width(),
                    g.declared.height());
    }
    return graphics.isEmpty() ? 3 : 0;
}
