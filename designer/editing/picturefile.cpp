// SPDX-License-Identifier: GPL-2.0-or-later
#include "picturefile.h"

#include "editstate.h"
#include "pickers.h"
#include "userprompts.h"

#include <QDir>
#include <QFileInfo>

// Lets the user choose a picture file and loads it. PickPictureFile opens the dialog in the folder
// kept by EditState and writes the chosen folder back, and loadPictureOrSay turns a failed load
// into a message and a null picture, so callers need to test only isNull(). The suffixes stand
// both in the dialog filter and in isPictureFileName, and a new format has to be added to both.
QString pictureFileFilter()
{
    // Every kind the loader reads comes first, and is what the dialog starts with.
    return QStringLiteral(
        "Alle Bilder|*.bmp;*.ico;*.wmf;*.rle;*.png;*.jpg;*.jpeg;*.gif;*.svg;*.cur|"
        "Bilder(*.bmp;*.ico;*.wmf;*.rle)|*.bmp;*.ico;*.wmf;*.rle|Bitmaps (*.BMP) |*.BMP|"
        "Icons (*.ICO) |*.ICO|Metafile (*.WMF) |*.WMF|RLE-Format (*.RLE) |*.RLE|"
        "Weitere Bilder (*.png;*.jpg;*.gif;*.svg)|*.png;*.jpg;*.jpeg;*.gif;*.svg;*.cur");
}

bool isPictureFileName(const QString &path)
{
    static const QStringList suffixes{QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("wmf"),
                                      QStringLiteral("rle"), QStringLiteral("png"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("svg"),
                                      QStringLiteral("cur")};
    // Only the part after the last dot counts, in lower case: "foto.alt.PNG" is tested as "png".
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QString PickPictureFile(Pickers &pickers, EditState &state)
{
    FileDialogRequest req;
    req.title = QStringLiteral("Bild laden");
    req.filter = pictureFileFilter();
    req.folder = state.PictureFolder();
    const QString path = pickers.chooseFile(req);
    // A cancelled dialog returns before the folder is stored, so the next one starts where this
    // one did.
    if (path.isEmpty())
        return {};
    state.setPictureFolder(QDir::cleanPath(QFileInfo(path).absolutePath()));
    return path;
}

LabelPicture loadPictureOrSay(UserPrompts &prompts, const QString &path)
{
    QString error;
    LabelPicture pic = loadPictureFile(path, &error);
    // The loader's own reason, if it gave one, goes on a second line of the message.
    if (pic.isNull())
        prompts.message(QStringLiteral("Label-Fehler"),
                        QStringLiteral("Die Grafikdatei ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(" kann nicht geladen werden.")
                            + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error),
                        MsgIcon::Exclamation, MsgButtons::Ok);
    return pic;
}
