// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelrender.h"

#include "barcodeencoder.h"
#include "dataaccess.h"
#include "drawingsurface.h"
#include "labelwalk.h"
#include "labeldocument.h"
#include "listing.h"
#include "numberform.h"
#include "placeholders.h"
#include "userprompts.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

QString runningNumberText(const QString &caption, qint64 k)
{
    // Read as a number in the label file is read: leading blanks, sign, digits, point, exponent.
    return placeholders::runningNumber(numberform::leadingNumber(caption) + double(k - 1), 0);
}

QString withFourDigitYear(QString format)
{
    // A run of one or two "y" outside quoted text becomes "yyyy".
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == u'y') {
            qsizetype n = 0;
            while (i + n < format.size() && format[i + n] == u'y')
                ++n;
            out += n <= 2 ? QStringLiteral("yyyy") : QString(n, u'y');
            i += n;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString shortDateText(const QDate &d, const QLocale &loc)
{
    return loc.toString(d, withFourDigitYear(loc.dateFormat(QLocale::ShortFormat)));
}

QString numberText(double v, int significantDigits, const QLocale &loc)
{
    // 0.1 + 0.2 is 0.30000000000000004 in binary; a double holds 15 digits for sure.
    QLocale l = loc;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'G', significantDigits);
}

QString fieldValueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral(" ");
    if (v.typeId() == QMetaType::QString) // most fields: no locale needed
        return v.toString();
    const QLocale loc;
    switch (v.typeId()) {
    case QMetaType::Double:
        return numberText(v.toDouble(), 15, loc);
    case QMetaType::Float:
        return numberText(v.toDouble(), 7, loc);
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
        return shortDateText(v.toDate(), loc);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return shortDateText(dt.date(), loc);
        return loc.toString(dt, withFourDigitYear(loc.dateTimeFormat(QLocale::ShortFormat)));
    }
    case QMetaType::QTime:
        return loc.toString(v.toTime(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

QString printDateText() { return shortDateText(QDate::currentDate(), QLocale()); }

QString codeFailureText(const LabelDocument &doc, const QString &data, const QString &reason)
{
    return QStringLiteral("Im Label \"%1\" kann der Code den Wert \"%2\" nicht darstellen:\r\n%3")
        .arg(listingLabelName(doc.filePath), data, reason);
}

QString renderLabel(DrawingSurface &s, const LabelDocument &doc, const LabelRenderInput &in, UserPrompts &prompts,
                    QString *codeFailure, bool *blockCut)
{
    if (blockCut)
        *blockCut = false;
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

    const auto ask = [&prompts](const QString &caption) {
        const std::optional<QString> answer = prompts.input(
            QStringLiteral("geben Sie einen neuen Text für\r\nden untenstehenden Begriff ein."),
            QStringLiteral("Druck-Text eingeben"), caption);
        return answer.value_or(QString());
    };
    // A text's or a code's string on this label; nullopt when a field could not be read.
    // A Null field prints a blank as a text and gives a code no data.
    const auto resolve = [&](int kind, const QString &caption, bool forCode) -> std::optional<QString> {
        switch (kind) {
        case TextPlain: return caption;
        case TextNumber: return runningNumberText(caption, in.number);
        case TextDate: return printDateText();
        case TextDatabase: {
            bool ok = false;
            QVariant v;
            if (in.record)
                v = in.record->value(caption, &ok);
            if (ok)
                return forCode && (!v.isValid() || v.isNull()) ? QString() : fieldValueText(v);
            failure = QStringLiteral("Das Datenbankfeld \"%1\" konnte nicht gelesen werden.").arg(caption);
            return std::nullopt;
        }
        default: return QStringLiteral(" ");
        }
    };

    // Placeholders of code templates: a field that cannot be read leaves it empty and
    // is the label's failure; each prompt is asked once a label, its last answer the preset.
    bool unreadField = false;
    PrintAnswers ownAnswers;
    PrintAnswers &job = in.answers ? *in.answers : ownAnswers;
    QMap<QString, QString> askedHere;
    QMap<QString, QString> &answers = job.prompts;
    placeholders::Values values;
    values.number = double(in.number);
    values.field = [&](const QString &name) {
        bool ok = false;
        QVariant v;
        if (in.record)
            v = in.record->value(name, &ok);
        if (!ok) {
            unreadField = true;
            failure = QStringLiteral("Das Datenbankfeld \"%1\" konnte nicht gelesen werden.").arg(name);
            return QString();
        }
        return !v.isValid() || v.isNull() ? QString() : fieldValueText(v);
    };
    values.ask = [&](const QString &prompt) {
        if (const auto it = askedHere.constFind(prompt); it != askedHere.constEnd())
            return *it;
        const QString answer =
            prompts.input(prompt, QStringLiteral("Druck-Text eingeben"), answers.value(prompt)).value_or(QString());
        askedHere.insert(prompt, answer);
        answers.insert(prompt, answer);
        return answer;
    };

    WalkOptions o;
    o.order = WalkOptions::Order::ByKind;
    o.X = X;
    o.Y = Y;
    o.area = QSizeF(in.SW, in.SH);
    o.placeTextsAtAnchor = true;
    o.snapCodesToPixels = in.codeDotMm > 0;
    o.codeGridMm = in.codeDotMm;
    o.crossInvalidCodes = false;
    o.outlineBlocks = false;
    o.encoder = in.encoder;
    o.pictureFailed = [&failure](ElementRef, const PictureObject &p) {
        failure = QStringLiteral("Das Bild \"%1\" konnte nicht gedruckt werden.").arg(p.FileName);
    };
    o.caption = [&](int index, const TextObject &t) -> QString {
        if (t.textKind() == TextVariable) {
            // The answer is the default at the next label; the label keeps it after the job.
            const QString str = ask(job.texts.value(index, t.Caption));
            job.texts.insert(index, str);
            return str;
        }
        return resolve(t.textKind(), t.Caption, false).value_or(QStringLiteral(" "));
    };
    o.codeData = [&](int index, const BarcodeObject &c) -> QString {
        unreadField = false;
        if (c.textKind() == TextTemplate)
            return placeholders::fill(placeholders::parse(c.Caption), values);
        if (c.textKind() == TextVariable) {
            // Asked on every label, as a text is; the answer is the next default.
            const QString str = ask(job.codes.value(index, c.Caption));
            job.codes.insert(index, str);
            return str;
        }
        const std::optional<QString> data = resolve(c.textKind(), c.Caption, true);
        unreadField = !data;
        return data.value_or(QString());
    };
    o.blockLines = [&](int, const TextBlockObject &b) {
        placeholders::Values v = values;
        v.number = double(b.StartNumber) + double(in.number - 1);
        return placeholders::fillLines(b.Lines, v);
    };
    o.blockCut = [blockCut](ElementRef, const TextBlockObject &) {
        if (blockCut)
            *blockCut = true;
    };
    o.codeFailed = [&](ElementRef, const BarcodeObject &, const QString &data, const QString &reason) {
        // A field that could not be read is told as such, not once more as a code.
        if (!unreadField && codeFailure)
            *codeFailure = codeFailureText(doc, data, reason);
    };
    drawLabelAsShown(doc, s, o);
    return failure;
}
