// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool sheets: the catalogue of label sheet products, searched by brand,
// number or description; with --json each with the sheet the settings dialog
// would take over (the keys of lbltool dump's "sheet").
#include "commands.h"

#include "sheetcatalogue.h"
#include "sheetjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>

namespace {

// Searches the sheet catalogue for at most one text and prints the hits to stdout, as
// tab-separated lines or, with --json, as one array. The arguments are sorted first, then the
// catalogue is loaded and findSheets narrows it; productSheet adds the derived sheet to JSON
// entries only. Diagnostics go to stderr and so stay out of the output, and an empty catalogue or
// a search without hits returns 2.
QJsonValue productSheet(const SheetProduct &p)
{
    const std::optional<SheetFields> fields = sheetFieldsFor(p);
    if (!fields)
        return QJsonValue::Null; // the settings dialog refuses it
    return sheetJson(sheetFormatFor(*fields));
}

// Up to six significant digits without trailing zeros: 210.0 prints as 210, 99.06 as 99.06.
QString plain(double v) { return QString::number(v, 'g', 6); }

} // namespace

int cmdSheets(const QStringList &args)
{
    bool json = false;
    QStringList words;
    for (const QString &a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "lbltool sheets: unbekannte Option %s\n", qUtf8Printable(a));
            return commandUsage("sheets");
        } else {
            words << a;
        }
    }
    // The search text is a single argument, so one with spaces has to be quoted in the shell.
    if (words.size() > 1) {
        std::fputs("lbltool sheets: nur ein Suchtext\n", stderr);
        return commandUsage("sheets");
    }
    QString error;
    const QList<SheetProduct> &all = sheetCatalogue(&error);
    if (all.isEmpty()) {
        std::fprintf(stderr, "lbltool sheets: %s\n", qUtf8Printable(error));
        return 2;
    }
    // value(0) accepts an empty list and gives a default string when no text was named; at(0)
    // would need an element.
    const QList<SheetProduct> hits = findSheets(all, words.value(0));

    if (json) {
        QJsonArray out;
        for (const SheetProduct &p : hits)
            out.append(QJsonObject{{"brand", p.brand},
                                   {"part", p.part},
                                   {"description", p.description},
                                   {"paper", p.paper},
                                   {"sheet", productSheet(p)}});
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        for (const SheetProduct &p : hits)
            std::printf("%s\t%s\t%s x %s mm\t%d x %d\t%s\t%s\n", qUtf8Printable(p.brand), qUtf8Printable(p.part),
                        qUtf8Printable(plain(p.width)), qUtf8Printable(plain(p.height)), p.across, p.down,
                        qUtf8Printable(p.paper), qUtf8Printable(p.description));
    }
    // With --json an empty array has been printed by now, so a search without hits still gives
    // valid JSON, together with status 2.
    if (hits.isEmpty()) {
        std::fputs("lbltool sheets: kein Bogen gefunden\n", stderr);
        return 2;
    }
    return 0;
}
