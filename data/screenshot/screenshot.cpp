// SPDX-License-Identifier: GPL-2.0-or-later
// Build helper: the designer's window with a label open, saved as a PNG for the
// AppStream data. Run under Xvfb, so the picture is what a desktop shows.
#include "labelview.h"
#include "mainwindow.h"
#include "settings.h"
#include "windowstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char **argv)
{
    if (argc != 4) {
        QTextStream(stderr) << "Aufruf: vellora_screenshot LABEL.LBL AUS.png EINSTELLUNGSORDNER\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellora"));
    QApplication::setOrganizationName(QString());
    // Never the builder's own settings.
    SettingsStore::setFolder(QString::fromLocal8Bit(argv[3]));
    useReadableDisabledText();
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    MainWindow w;
    w.startUp(QString::fromLocal8Bit(argv[1]));
    w.move(0, 0);
    w.show();
    // Let the window be mapped and every panel laid out and painted.
    const auto settle = [] {
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    settle();

    // The largest text's properties in the panel, as a right click shows them.
    const LabelDocument &doc = w.document();
    ElementRef largest;
    qreal area = 0;
    for (auto it = doc.lbl_Text.cbegin(); it != doc.lbl_Text.cend(); ++it) {
        const QRectF b = doc.bounds({KindText, it.key()});
        if (b.width() * b.height() > area) {
            area = b.width() * b.height();
            largest = {KindText, it.key()};
        }
    }
    if (!largest.isNone()) {
        QWidget *label = w.view().picLbl();
        const QPointF at = doc.bounds(largest).center() * LabelView::ppm();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, label->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &e);
        }
        settle();
    }

    const QPixmap shot = w.grab();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        QTextStream(stderr) << "Das Bildschirmfoto konnte nicht gespeichert werden.\n";
        return 2;
    }
    return 0;
}
