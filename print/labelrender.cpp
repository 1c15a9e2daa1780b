#include "labelrender.h"

#include "dataaccess.h"
#include "drawingsurface.h"
#include "elementdraw.h"
#include "labeldocument.h"
#include "numberform.h"
#include "userprompts.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

QString runningNumberText(const QString &caption, qint64 k)
{
    // Read as a number in the label file is read: leading blanks, sign, digits, point, exponent.
    const double n = numberform::leadingNumber(caption) + double(k - 1);
    if (n == 0)
        return QStringLiteral("0");
    // Plain digits as far as a double holds them exactly, an exponent beyond.
    const char form = std::fabs(n) < 1e15 ? 'f' : 'g';
    return QString::number(n, form, QLocale::FloatingPointShortest);
}

QString fieldValueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral(" ");
    const QLocale loc;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return loc.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest).remove(loc.groupSeparator());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Bool:
        if (loc.language() == QLocale::German)
            return v.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return loc.toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return loc.toString(dt.date(), QLocale::ShortFormat);
        return loc.toString(dt, QLocale::ShortFormat);
    }
    case QMetaType::QTime:
        return loc.toString(v.toTime(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

QString printDateText() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

static QString pictureFailure(const PictureObject &p)
{
    return QStringLiteral("Das Bild \"%1\" konnte nicht gedruckt werden.").arg(p.FileName);
}

// Pictures (and the background): corner inside the area, else skipped.
static void renderPicture(DrawingSurface &s, const PictureObject &p, const LabelRenderInput &in, QString &failure)
{
    const double x = in.X + p.Left, y = in.Y + p.Top;
    if (x >= in.SW || y >= in.SH)
        return;
    if (!drawPictureElement(s, p, in.X, in.Y))
        failure = pictureFailure(p);
}

QString renderLabel(DrawingSurface &s, LabelDocument &doc, const LabelRenderInput &in, UserPrompts &prompts)
{
    QString failure;
    const double X = in.X, Y = in.Y;

    // Opens the page even for a label with no elements.
    s.CurrentX = X;
    s.CurrentY = Y;
    s.Print(QStringLiteral(" "), true);

    if (in.border) {
        s.DrawWidth = 1;
        s.FillStyle = 1;
        s.Box(X, Y, X + doc.sheet.LabelWidth, Y + doc.sheet.LabelHeight, ColorBlack);
    }

    if (!doc.img_BPic.FileName.isEmpty())
        renderPicture(s, doc.img_BPic, in, failure);

    const double printerTpp = s.TwipsPerPixelX();
    for (auto it = doc.lbl_Rahm.constBegin(); it != doc.lbl_Rahm.constEnd(); ++it) {
        if (it.key() <= 0)
            continue;
        const FrameObject &f = it.value();
        if (X + f.Left >= in.SW || Y + f.Top >= in.SH)
            continue;
        drawFrameElement(s, f, X, Y, frameDrawWidth(f, printerTpp));
    }

    for (int i : doc.indices(KindText)) {
        const TextObject t = doc.lbl_Text.value(i);
        applyTextFont(s, t);
        QString str;
        switch (t.textKind()) {
        case TextPlain: str = t.Caption; break;
        case TextNumber: str = runningNumberText(t.Caption, in.number); break;
        case TextDate: str = printDateText(); break;
        case TextVariable: {
            const std::optional<QString> answer = prompts.input(
                QStringLiteral("geben Sie einen neuen Text für\r\nden untenstehenden Begriff ein."),
                QStringLiteral("Druck-Text eingeben"), t.Caption);
            str = answer.value_or(QString());
            doc.modifyText(i, [&str](TextObject &x) { x.Caption = str; });
            break;
        }
        case TextDatabase: {
            bool ok = false;
            QVariant v;
            if (in.record)
                v = in.record->value(t.Caption, &ok);
            if (ok) {
                str = fieldValueText(v);
            } else {
                str = QStringLiteral(" ");
                failure = QStringLiteral("Das Datenbankfeld \"%1\" konnte nicht gelesen werden.").arg(t.Caption);
            }
            break;
        }
        default: str = QStringLiteral(" "); break;
        }

        const double top = Y + t.Top;
        if (top + s.TextHeight(str) > in.SH)
            continue;
        double x = X + t.Left;
        if (t.Alignment == 1)
            x = X + t.AnchorX - s.TextWidth(str);
        else if (t.Alignment == 2)
            x = X + t.AnchorX - s.TextWidth(str) / 2.0;
        if (x >= in.SW)
            continue;
        s.CurrentX = x;
        s.CurrentY = top;
        s.Print(str, false);
    }

    for (auto it = doc.lbl_Bild.constBegin(); it != doc.lbl_Bild.constEnd(); ++it)
        if (it.key() > 0)
            renderPicture(s, it.value(), in, failure);

    for (auto it = doc.lbl_Line.constBegin(); it != doc.lbl_Line.constEnd(); ++it) {
        if (it.key() <= 0)
            continue;
        const LineObject &l = it.value();
        if (X + l.X1 >= in.SW || Y + l.Y1 >= in.SH)
            continue;
        drawLineElement(s, l, X, Y);
    }
    return failure;
}
