// pelmor: turns an icon file into a bitmap beside it.
#include "form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmor"));
    QApplication::setOrganizationName(QString());
    QApplication::setDesktopFileName(QStringLiteral("pelmor"));

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 w;
    w.show();
    return app.exec();
}
