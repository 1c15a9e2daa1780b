// SPDX-License-Identifier: GPL-2.0-or-later
#include "statedsize.h"

#include "units.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Finds the physical size in millimetres that a picture declares for itself. statedRasterSizeMm
// picks pngSize or jpegSize by the file's first bytes; each walks the header blocks to a density
// and hands it to fromDpi. statedSvgSizeMm reads the root element instead, through svgLengthMm and
// the view box. be32 and be16 do not check bounds, so their callers must first make sure the bytes
// are there.
quint32 be32(const QByteArray &b, qsizetype at)
{
    // The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise
    // extend its sign over the higher bytes.
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

quint16 be16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) << 8 | quint8(b[at + 1])); }

// Resolutions outside this range are taken for garbage, not for a size.
bool plausibleDpi(double dpi) { return std::isfinite(dpi) && dpi >= 10 && dpi <= 10000; }

std::optional<QSizeF> fromDpi(QSize pixels, double dpiX, double dpiY)
{
    if (pixels.isEmpty() || !plausibleDpi(dpiX) || !plausibleDpi(dpiY))
        return std::nullopt;
    // 600 pixels at 300 dpi give 600 / 300 * 25.4 = 50.8 mm.
    return QSizeF(pixels.width() / dpiX * kMmPerInch, pixels.height() / dpiY * kMmPerInch);
}

std::optional<QSizeF> pngSize(const QByteArray &b, QSize pixels)
{
    // The chunks before the first picture data; pHYs must stand among them.
    qsizetype at = 8;
    // A chunk has 12 bytes around its data: length and type before it, a checksum after it.
    while (at + 12 <= b.size()) {
        const quint32 length = be32(b, at);
        const QByteArray type = b.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > quint32(b.size()))
            break;
        if (type == "pHYs" && length == 9 && at + 8 + 9 <= b.size()) {
            // Unit 1 is the metre; unit 0 gives only the pixels' aspect.
            if (quint8(b[at + 16]) != 1)
                return std::nullopt;
            constexpr double kInchesPerMetre = 1000 / kMmPerInch;
            // pHYs counts pixels per metre: 11811 / 39.37 is about 300 dpi.
            return fromDpi(pixels, be32(b, at + 8) / kInchesPerMetre, be32(b, at + 12) / kInchesPerMetre);
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

std::optional<QSizeF> jpegSize(const QByteArray &b, QSize pixels)
{
    qsizetype at = 2;
    while (at + 4 <= b.size() && quint8(b[at]) == 0xFF) {
        const quint8 marker = quint8(b[at + 1]);
        if (marker == 0xDA || marker == 0xD9) // the picture data begins, or the file ends
            break;
        const quint16 length = be16(b, at + 2);
        // The length counts its own two bytes, so a smaller one is malformed.
        if (length < 2)
            break;
        // The identifier's closing zero byte is part of the comparison, hence the explicit length
        // of 5. The size check covers the reads below, which end at byte 15 of the segment.
        if (marker == 0xE0 && length >= 16 && at + 4 + 12 <= b.size() && b.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            // Units 1: dots per inch, 2: dots per centimetre, 0: only the aspect.
            const quint8 units = quint8(b[at + 11]);
            const double x = be16(b, at + 12), y = be16(b, at + 14);
            if (units == 1)
                return fromDpi(pixels, x, y);
            if (units == 2)
                return fromDpi(pixels, x * 2.54, y * 2.54);
            return std::nullopt;
        }
        // Only the marker's two bytes are added, as length already includes its own, unlike a PNG
        // chunk's.
        at += 2 + length;
    }
    return std::nullopt;
}

// An SVG length in mm; nullopt for a percentage, a font-relative unit or no number.
std::optional<double> svgLengthMm(const QString &text)
{
    // A minus sign does not match, and the unit may be empty.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*(mm|cm|in|pt|pc|px|)\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    // No unit and px share the last branch: 96 of them make an inch, as do 72pt or 6pc.
    const double mmPerUnit = unit == u"mm" ? 1.0
        : unit == u"cm"                    ? 10.0
        : unit == u"in"                    ? kMmPerInch
        : unit == u"pt"                    ? kMmPerInch / 72
        : unit == u"pc"                    ? kMmPerInch / 6
                                           : kMmPerInch / 96;
    const double mm = v * mmPerUnit;
    // Zero is refused, and so is an exponent so large that the number becomes infinite.
    if (!std::isfinite(mm) || mm <= 0)
        return std::nullopt;
    return mm;
}

} // namespace

std::optional<QSizeF> statedRasterSizeMm(const QByteArray &head, QSize pixels)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return pngSize(head, pixels);
    if (head.startsWith("\xFF\xD8"))
        return jpegSize(head, pixels);
    return std::nullopt;
}

std::optional<QSizeF> statedSvgSizeMm(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    // Tested again because the loop also ends at a parse error or the end of the data.
    if (!xml.isStartElement() || xml.name() != u"svg")
        return std::nullopt;
    const QXmlStreamAttributes a = xml.attributes();
    std::optional<double> w = svgLengthMm(a.value(QLatin1String("width")).toString());
    std::optional<double> h = svgLengthMm(a.value(QLatin1String("height")).toString());
    // The view box's user units are CSS pixels where no length is given; one given
    // length takes the other from the box's shape.
    const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                 Qt::SkipEmptyParts);
    // Only the box's width and height count, not its origin. Values that are not numbers become 0
    // and so rule the box out.
    double bw = 0, bh = 0;
    if (box.size() == 4) {
        bw = box[2].toDouble();
        bh = box[3].toDouble();
    }
    const bool hasBox = std::isfinite(bw) && std::isfinite(bh) && bw > 0 && bh > 0;
    // Keeps a missing attribute apart from an unusable one: a width of 100% is given but has no
    // length, so it is not filled in from the box and the result is nullopt.
    const bool widthGiven = a.hasAttribute(QLatin1String("width")), heightGiven = a.hasAttribute(QLatin1String("height"));
    if (hasBox) {
        // A width of 100 mm with a box of 200 by 50 gives a height of 100 * 50 / 200 = 25 mm.
        if (w && !h && !heightGiven)
            h = *w * bh / bw;
        else if (h && !w && !widthGiven)
            w = *h * bw / bh;
        else if (!widthGiven && !heightGiven)
            w = bw * kMmPerInch / 96, h = bh * kMmPerInch / 96;
    }
    if (!w || !h)
        return std::nullopt;
    return QSizeF(*w, *h);
}
