// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelprinter.h"

#include "units.h"

#include <QLocale>

#include <cmath>

#ifdef HAVE_CUPS
#include <cups/cups.h>
#endif

double QueueMedia::dotMm() const { return label && dpi > 0 ? kMmPerInch / dpi : 0; }

bool isLabelMediaSize(const QSizeF &mm)
{
    static const QSizeF sheets[] = {{297, 420}, {210, 297}, {148, 210}, {250, 353}, {176, 250},
                                    {215.9, 279.4}, {215.9, 355.6}, {184.15, 266.7}, {279.4, 431.8}};
    const double w = std::min(mm.width(), mm.height()), h = std::max(mm.width(), mm.height());
    for (const QSizeF &s : sheets)
        if (std::fabs(s.width() - w) <= 1 && std::fabs(s.height() - h) <= 1)
            return false;
    return w > 0 && h > 0;
}

QueueMedia queueMedia(const QString &printer)
{
    QueueMedia m;
#ifdef HAVE_CUPS
    if (printer.isEmpty())
        return m;
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests(&dests);
    const QByteArray name = printer.toUtf8();
    if (cups_dest_t *dest = cupsGetDest(name.constData(), nullptr, n, dests)) {
        if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size;
            if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0
                && size.length > 0) {
                m.name = QString::fromUtf8(size.media);
                m.sizeMm = QSizeF(size.width / 100.0, size.length / 100.0); // hundredths of a mm
                m.label = isLabelMediaSize(m.sizeMm);
            }
            if (ipp_attribute_t *res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int yres = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int xres = ippGetResolution(res, 0, &yres, &units);
                m.dpi = units == IPP_RES_PER_CM ? int(std::lround(xres * 2.54)) : xres;
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(n, dests);
#else
    (void)printer;
#endif
    return m;
}

QString queueMediaText(const QueueMedia &m)
{
    if (!m.known())
        return QStringLiteral("Medium des Druckers: unbekannt");
    const QLocale loc;
    QString text = QStringLiteral("Medium des Druckers: %1 x %2 mm")
                       .arg(loc.toString(m.sizeMm.width(), 'f', 1), loc.toString(m.sizeMm.height(), 'f', 1));
    if (!m.name.isEmpty())
        text += QStringLiteral(" (%1)").arg(m.name);
    if (m.dpi > 0)
        text += QStringLiteral(", %1 dpi").arg(m.dpi);
    return text;
}
