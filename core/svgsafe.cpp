// SPDX-License-Identifier: GPL-2.0-or-later
#include "svgsafe.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

namespace {

constexpr qsizetype kMaxSvgBytes = 64 << 20;

bool gzipped(const QByteArray &d) { return d.size() >= 2 && uchar(d[0]) == 0x1f && uchar(d[1]) == 0x8b; }

// An svgz, unpacked up to the size a picture may have.
QByteArray gunzip(const QByteArray &in, bool *ok)
{
    *ok = false;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    char buf[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
        if (out.size() > kMaxSvgBytes)
            break;
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break; // cut short
    }
    inflateEnd(&z);
    *ok = rc == Z_STREAM_END;
    return out;
}

// A data: URI's bytes when they are a raster picture Qt reads by content.
bool embeddedRaster(QStringView href, qint64 *pixels)
{
    if (!href.startsWith(u"data:", Qt::CaseInsensitive))
        return false;
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0)
        return false;
    const QStringView head = href.mid(5, comma - 5);
    const QByteArray payload = href.mid(comma + 1).toLatin1();
    const QByteArray bytes = head.endsWith(u";base64", Qt::CaseInsensitive)
        ? QByteArray::fromBase64(payload)
        : QByteArray::fromPercentEncoding(payload);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "gif" && format != "bmp")
        return false;
    const QSize s = reader.size();
    *pixels += s.isValid() ? qint64(s.width()) * s.height() : 0;
    return true;
}

bool isHref(const QXmlStreamAttribute &a)
{
    return a.name() == u"href";
}

} // namespace

SelfContainedSvg selfContainedSvg(const QByteArray &input)
{
    SelfContainedSvg result;
    QByteArray data = input;
    if (gzipped(data)) {
        bool ok = false;
        data = gunzip(input, &ok);
        if (!ok) {
            result.error = data.size() > kMaxSvgBytes ? QStringLiteral("Die SVG-Grafik ist zu groß.")
                                                      : QStringLiteral("Die SVG-Grafik ist unvollständig.");
            return result;
        }
    }
    if (data.size() > kMaxSvgBytes) {
        result.error = QStringLiteral("Die SVG-Grafik ist zu groß.");
        return result;
    }

    QXmlStreamReader in(data);
    QByteArray out;
    QXmlStreamWriter w(&out);
    while (!in.atEnd()) {
        in.readNext();
        switch (in.tokenType()) {
        case QXmlStreamReader::StartElement: {
            // Only a raster picture inside the document itself; an element with
            // any other reference out of it (a file, a URL, an embedded SVG) is
            // left out whole. Links within the document (#id) stay.
            bool external = false;
            for (const QXmlStreamAttribute &a : in.attributes())
                external = external
                    || (isHref(a) && !a.value().startsWith(u'#')
                        && !embeddedRaster(a.value(), &result.embeddedPixels));
            if (external) {
                ++result.dropped;
                in.skipCurrentElement();
                break;
            }
            const QXmlStreamAttributes kept = in.attributes();
            // Declared first, so the element keeps its own prefixes.
            for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations()) {
                if (ns.prefix().isEmpty())
                    w.writeDefaultNamespace(ns.namespaceUri().toString());
                else
                    w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            }
            w.writeStartElement(in.namespaceUri().toString(), in.name().toString());
            w.writeAttributes(kept);
            break;
        }
        case QXmlStreamReader::ProcessingInstruction:
            // A style sheet named outside the document is not fetched either.
            if (in.processingInstructionTarget() == u"xml-stylesheet") {
                ++result.dropped;
                break;
            }
            w.writeCurrentToken(in);
            break;
        case QXmlStreamReader::DTD:
            // Entities declared there are already expanded by the reader.
            break;
        case QXmlStreamReader::EntityReference:
            ++result.dropped; // an entity the reader could not expand (external)
            break;
        case QXmlStreamReader::Invalid: break;
        default: w.writeCurrentToken(in); break;
        }
    }
    if (in.hasError()) {
        result.error = QStringLiteral("Die SVG-Grafik ist fehlerhaft (%1).").arg(in.errorString());
        return result;
    }
    result.data = out;
    return result;
}
