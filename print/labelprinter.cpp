// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelprinter.h"

#include "units.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

#ifdef HAVE_CUPS
#include <cups/cups.h>
#else
#include <QPageSize>
#include <QPrinterInfo>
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

#ifdef HAVE_CUPS
namespace {

// The name of the media the queue prints on when a job names none: the user's
// own option for the queue, else the queue's default. cupsGetDestMediaDefault
// is not asked first: for a driver's queue it gives the first size of the list.
QByteArray defaultMediaName(cups_dest_t *dest, cups_dinfo_t *info)
{
    if (const char *own = cupsGetOption("media", dest->num_options, dest->options))
        return own;
    if (const char *own = cupsGetOption("PageSize", dest->num_options, dest->options))
        return own;
    if (ipp_attribute_t *a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media"))
        if (const char *name = ippGetString(a, 0, nullptr))
            return name;
    return {};
}

// The media of that name with its margins, as the queue lists it; a size the
// name itself tells ("custom_4x2in_4x2in", "w288h144") without margins otherwise.
bool mediaOfName(cups_dest_t *dest, cups_dinfo_t *info, const QByteArray &name, cups_size_t *size)
{
    const pwg_media_t *pwg = pwgMediaForPWG(name.constData());
    if (!pwg)
        pwg = pwgMediaForPPD(name.constData());
    if (!pwg)
        pwg = pwgMediaForLegacy(name.constData());
    // Copied at once: a custom size lives in a buffer the next lookup reuses.
    int width = pwg ? pwg->width : 0, length = pwg ? pwg->length : 0;
    // A driver's own label size, "w162h90" in points.
    static const QRegularExpression points(QStringLiteral("^w(\\d+(?:\\.\\d+)?)h(\\d+(?:\\.\\d+)?)$"));
    if (const auto p = points.match(QString::fromLatin1(name)); !pwg && p.hasMatch()) {
        width = int(std::lround(p.captured(1).toDouble() * 2540 / 72));
        length = int(std::lround(p.captured(2).toDouble() * 2540 / 72));
    }
    cups_size_t listed;
    // CUPS may answer a name it does not list with another size: only the size the name says counts.
    if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name.constData(), 0, &listed)
        && (width <= 0 || (std::abs(listed.width - width) <= 100 && std::abs(listed.length - length) <= 100))) {
        *size = listed;
        return true;
    }
    if (width <= 0 || length <= 0)
        return false;
    *size = cups_size_t{};
    size->width = width;
    size->length = length;
    return true;
}

} // namespace
#endif

QueueMedia queueMedia(const QString &printer)
{
    QueueMedia m;
    if (printer.isEmpty())
        return m;
#ifdef HAVE_CUPS
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests(&dests);
    const QByteArray name = printer.toUtf8();
    if (cups_dest_t *dest = cupsGetDest(name.constData(), nullptr, n, dests)) {
        if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size{};
            const QByteArray media = defaultMediaName(dest, info);
            bool found = !media.isEmpty() && mediaOfName(dest, info, media, &size);
            if (found)
                m.name = QString::fromUtf8(media);
            else if ((found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)))
                m.name = QString::fromUtf8(size.media);
            if (found && size.width > 0 && size.length > 0) {
                // Hundredths of a millimetre.
                m.sizeMm = QSizeF(size.width / 100.0, size.length / 100.0);
                m.marginsMm = QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
                m.label = isLabelMediaSize(m.sizeMm);
            } else {
                m.name.clear();
            }
            if (ipp_attribute_t *res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int yres = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int xres = ippGetResolution(res, 0, &yres, &units);
                m.dpi = units == IPP_RES_PER_CM ? int(std::lround(xres * 2.54)) : xres;
            }
            if (ipp_attribute_t *copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
                int upper = 0;
                if (ippGetValueTag(copies) == IPP_TAG_RANGE)
                    ippGetRange(copies, 0, &upper);
                else if (ippGetValueTag(copies) == IPP_TAG_INTEGER)
                    upper = ippGetInteger(copies, 0);
                m.maxCopies = std::max(1, upper);
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(n, dests);
#else
    const QPrinterInfo pi = QPrinterInfo::printerInfo(printer);
    if (!pi.isNull()) {
        const QPageSize ps = pi.defaultPageSize();
        m.name = ps.key();
        m.sizeMm = ps.size(QPageSize::Millimeter);
        m.label = isLabelMediaSize(m.sizeMm);
    }
#endif
    return m;
}

static QString mmPair(const QSizeF &s)
{
    const QLocale loc;
    return QStringLiteral("%1 x %2 mm").arg(loc.toString(s.width(), 'f', 1), loc.toString(s.height(), 'f', 1));
}

QString queueMediaText(const QueueMedia &m)
{
    if (!m.known())
        return QStringLiteral("Medium des Druckers: unbekannt");
    QString text = QStringLiteral("Medium des Druckers: ") + mmPair(m.sizeMm);
    if (!m.name.isEmpty())
        text += QStringLiteral(" (%1)").arg(m.name);
    if (m.dpi > 0)
        text += QStringLiteral(", %1 dpi").arg(m.dpi);
    return text;
}

QString mediaTooSmallText(const QueueMedia &m, const QSizeF &pageMm, const QString &page)
{
    // Sizes in hundredths of a mm and inches converted: a label of the media's size fits.
    constexpr double slack = 0.1;
    if (!m.known() || !m.label
        || (pageMm.width() <= m.sizeMm.width() + slack && pageMm.height() <= m.sizeMm.height() + slack))
        return {};
    return QStringLiteral("%1 (%2) ist größer als das Medium des Druckers (%3): was darüber hinausgeht, "
                          "wird nicht gedruckt.")
        .arg(page, mmPair(pageMm), mmPair(m.sizeMm));
}
