// SPDX-License-Identifier: GPL-2.0-or-later
#include "glabelsfile.h"
#include "messagetext.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

namespace glabels {

bool Object::hasFields() const
{
    for (const TextLine &l : lines)
        for (const TextPiece &p : l)
            if (p.field)
                return true;
    return false;
}

namespace {

// Inflates a gzip stream, stopping at the limit so a small bomb cannot take all memory.
std::optional<QByteArray> gunzip(const QByteArray &in, QString *why)
{
    // The zeroed structure makes zlib use its own allocator. Every way out after a successful
    // inflateInit2() must call inflateEnd(), or the stream's memory leaks.
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a zlib
    // stream.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        *why = QStringLiteral("Die komprimierte Datei kann nicht entpackt werden.");
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    // The cast loses nothing, because parse() has already refused input above kMaxFileBytes.
    zs.avail_in = uInt(in.size());
    QByteArray out;
    char chunk[64 * 1024];
    int ret = Z_OK;
    // Each round offers the whole chunk again and takes out what inflate() wrote, until the end of
    // the stream is reported. Bytes after that end are not looked at.
    while (ret != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            inflateEnd(&zs);
            *why = QStringLiteral("Die komprimierte Datei ist beschädigt.");
            return std::nullopt;
        }
        const qint64 got = qint64(sizeof chunk - zs.avail_out);
        // Checked before appending, so the collected output never grows beyond the limit, whatever
        // size the stream would reach.
        if (out.size() + got > kMaxXmlBytes) {
            inflateEnd(&zs);
            *why = QStringLiteral("Die Datei entpackt sich auf mehr als %1 MB; sie wird nicht gelesen.")
                       .arg(kMaxXmlBytes / (1024 * 1024));
            return std::nullopt;
        }
        out.append(chunk, got);
        // No output and no input left, yet no end of stream: another round could not get any
        // further.
        if (ret == Z_OK && got == 0 && zs.avail_in == 0) {
            inflateEnd(&zs);
            *why = QStringLiteral("Die komprimierte Datei ist unvollständig.");
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    return out;
}

// The default stands in only for a missing attribute. One that is present with any value but
// "true" (in any case) or "1" is false, even where the default is true.
bool boolAttr(const QXmlStreamAttributes &a, QLatin1String name, bool def)
{
    if (!a.hasAttribute(name))
        return def;
    const QStringView v = a.value(name);
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// Gives millimetres. The default, also in millimetres, is used for a missing attribute as well as
// for one that lengthMm() cannot read.
double lengthAttr(const QXmlStreamAttributes &a, QLatin1String name, double def)
{
    if (!a.hasAttribute(name))
        return def;
    return lengthMm(a.value(name)).value_or(def);
}

double doubleAttr(const QXmlStreamAttributes &a, QLatin1String name, double def)
{
    // A missing attribute reads as empty text, which fails the conversion and so gives the
    // default.
    bool ok = false;
    const double v = a.value(name).toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

std::uint32_t colorAttr(const QXmlStreamAttributes &a, QLatin1String name, std::uint32_t def)
{
    if (!a.hasAttribute(name))
        return def;
    bool ok = false;
    const QString v = a.value(name).toString().trimmed();
    // The prefix is cut off and the rest read as hexadecimal, so "0xff" gives 255. Without it,
    // base 0 follows the C rules: decimal, or octal after a leading zero. Text that is no number
    // or exceeds 32 bits gives the default.
    const std::uint32_t c = v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toUInt(&ok, 16)
                                                                                     : v.toUInt(&ok, 0);
    return ok ? c : def;
}

// A gLabels 3 inline picture (GdkPixdata, raw or run-length coded) as PNG bytes.
QByteArray pixdataToPng(const QByteArray &raw)
{
    // Reads four bytes, most significant first, without a bounds check of its own; the callers
    // below stay within the 24 bytes tested first.
    auto be32 = [&raw](int at) {
        const auto *b = reinterpret_cast<const unsigned char *>(raw.constData()) + at;
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    if (raw.size() < 24 || be32(0) != 0x47646b50)
        return {};
    const std::uint32_t type = be32(8);
    const std::uint32_t width = be32(16), height = be32(20);
    // The low byte of the type tells the bytes per pixel, 4 with alpha and 3 without. Any other
    // value gives 0, which is refused below.
    const int bpp = (type & 0xff) == 2 ? 4 : (type & 0xff) == 1 ? 3 : 0;
    const std::uint32_t rowstride = be32(12);
    // The limit of 20000 keeps width * bpp at 80000 or less, so the product cannot overflow and
    // the casts to int lose nothing. A row shorter than its pixels is refused, since copying it
    // would read into the next one.
    if (!bpp || width == 0 || height == 0 || width > 20000 || height > 20000 || (type >> 16 & 0x0f) != 1
        || rowstride < width * bpp)
        return {};
    const bool rle = (type >> 24 & 0x0f) == 2;
    QImage img(int(width), int(height), bpp == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (img.isNull())
        return {};
    const auto *src = reinterpret_cast<const unsigned char *>(raw.constData()) + 24;
    const auto *end = reinterpret_cast<const unsigned char *>(raw.constData()) + raw.size();
    if (!rle) {
        // The size is worked out in 64 bits, because rowstride comes from the file and the 32-bit
        // product could wrap round.
        if (qint64(end - src) < qint64(rowstride) * height)
            return {};
        // Copied row by row because the two sides pad differently: a QImage row of five RGB pixels
        // takes 16 bytes, not 15, while the source advances by its own rowstride.
        for (std::uint32_t y = 0; y < height; ++y)
            memcpy(img.scanLine(int(y)), src + std::size_t(y) * rowstride, std::size_t(width) * bpp);
    } else {
        // The packed form counts pixels across the whole picture; runs may cross from one row to
        // the next and rowstride plays no part.
        const std::size_t total = std::size_t(width) * height;
        std::size_t done = 0;
        while (done < total && src < end) {
            // The low seven bits are a count of pixels and the top bit marks a run. 0x83 repeats
            // the one pixel after it three times; 0x03 is followed by three separate pixels.
            const unsigned n = *src++;
            // Cut to the pixels still missing, so a count that is too large cannot write beyond
            // the image.
            const std::size_t count = std::min<std::size_t>(n & 0x7f, total - done);
            const bool run = n & 0x80;
            for (std::size_t i = 0; i < count; ++i) {
                if (end - src < bpp)
                    return {};
                // The running pixel number gives row and column: with a width of 10, pixel 23 lies
                // in row 2, column 3.
                const std::size_t at = done + i;
                memcpy(img.scanLine(int(at / width)) + (at % width) * bpp, src, std::size_t(bpp));
                if (!run)
                    src += bpp;
            }
            // A run reads the same pixel throughout the loop and steps over it only here.
            if (run)
                src += bpp;
            done += count;
        }
        // The data ended before the picture was full; a half-filled image would show uninitialized
        // pixels.
        if (done < total)
            return {};
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

} // namespace

// Splits text at its ${...} fields: "Nr. ${no:5} x" becomes the text "Nr. ", the field "no" and
// the text " x". An unclosed "${" stays ordinary text, and empty text gives a line without pieces.
TextLine fieldPieces(const QString &text)
{
    static const QRegularExpression field(QStringLiteral(R"(\$\{([^{}]*)\})"));
    TextLine line;
    qsizetype at = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > at)
            line.append({text.mid(at, m.capturedStart() - at), false});
        // glabels-qt allows a default or format after ':' or '='; the name comes first.
        QString name = m.captured(1);
        const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[:=]")));
        if (cut >= 0)
            name.truncate(cut);
        line.append({name, true});
        // The next stretch of plain text begins behind the closing brace.
        at = m.capturedEnd();
    }
    if (at < text.size())
        line.append({text.mid(at), false});
    return line;
}

namespace {

// Reads the document in one forward pass. Each element handler starts with the reader on its start
// element and must consume everything up to the matching end, or the caller would take inner
// elements for its own children. A refusal sets m_error, which stops all the child() loops, so the
// handlers return one after another and run() reports it.
class Parser {
public:
    explicit Parser(const QByteArray &xml) : x(xml) {}

    std::optional<Document> run(QString *why)
    {
        // Only what precedes the root element is handled in this loop; root() reads the rest, and
        // what follows the root is not read.
        while (!x.atEnd()) {
            x.readNext();
            if (x.tokenType() == QXmlStreamReader::DTD) {
                // Entities could pull in other files or grow without end; gLabels writes none.
                if (!x.entityDeclarations().isEmpty() || !x.notationDeclarations().isEmpty()) {
                    *why = QStringLiteral("Die Datei deklariert XML-Entitäten; solche Dateien werden nicht gelesen.");
                    return std::nullopt;
                }
            } else if (x.tokenType() == QXmlStreamReader::EntityReference) {
                *why = QStringLiteral("Die Datei verweist auf eine XML-Entität; sie wird nicht gelesen.");
                return std::nullopt;
            } else if (x.isStartElement()) {
                if (x.name() != QLatin1String("Glabels-document")) {
                    *why = QStringLiteral("Die Datei ist kein gLabels-Dokument.");
                    return std::nullopt;
                }
                // Set before root(), because the handlers for texts and images choose attribute
                // names by it. A missing version counts as 3.
                doc.version = x.attributes().value(QLatin1String("version")).startsWith(u'4') ? 4 : 3;
                root();
                break;
            }
        }
        // Asked before the reader's own error: a refusal stops in the middle of well-formed XML,
        // which the reader does not regard as an error.
        if (!m_error.isEmpty()) {
            *why = m_error;
            return std::nullopt;
        }
        if (x.hasError()) {
            *why = withOriginal(QStringLiteral("Die Datei ist kein gültiges XML (Zeile %1).").arg(x.lineNumber()),
                                x.errorString());
            return std::nullopt;
        }
        // Either one is enough: a template may name just its brand and leave out the shape.
        if (doc.tmpl.shape.isEmpty() && doc.tmpl.brand.isEmpty()) {
            *why = QStringLiteral("Die Datei enthält keine Etikettenvorlage.");
            return std::nullopt;
        }
        return doc;
    }

private:
    // Next child start element of the current one; false at its end or on an error.
    bool child()
    {
        // Text and comments between elements are passed over. A start element raises the depth and
        // the matching end lowers it, so a child must be consumed to its end before the next call.
        while (!x.atEnd() && m_error.isEmpty()) {
            x.readNext();
            if (x.tokenType() == QXmlStreamReader::EntityReference) {
                m_error = QStringLiteral("Die Datei verweist auf eine XML-Entität; sie wird nicht gelesen.");
                return false;
            }
            if (x.isStartElement()) {
                // The handlers recurse with the nesting of the file, so this limit also bounds the
                // call stack.
                if (++m_depth > kMaxDepth) {
                    m_error = QStringLiteral("Die Datei ist tiefer verschachtelt, als ein Label sein kann.");
                    return false;
                }
                return true;
            }
            if (x.isEndElement()) {
                --m_depth;
                return false;
            }
        }
        return false;
    }
    void skip()
    {
        // Each child is skipped by a call of its own, which returns at that child's end; the loop
        // then ends at the end of the element being skipped.
        while (child())
            skip();
    }

    void root()
    {
        while (child()) {
            // The name is a view into the reader, good only until the next token, so it is
            // compared before anything reads on.
            const QStringView n = x.name();
            if (n == QLatin1String("Template"))
                templ();
            else if (n == QLatin1String("Objects"))
                objects();
            else if (n == QLatin1String("Merge")) {
                doc.mergeType = x.attributes().value(QLatin1String("type")).toString();
                doc.mergeSrc = x.attributes().value(QLatin1String("src")).toString();
                // The attributes were taken first; skipping moves the reader off this element.
                skip();
            } else if (n == QLatin1String("Data"))
                data();
            else
                skip();
        }
    }

    void templ()
    {
        Template &t = doc.tmpl;
        const auto a = x.attributes();
        t.brand = a.value(QLatin1String("brand")).toString();
        t.part = a.value(QLatin1String("part")).toString();
        t.description = a.value(QLatin1String("description")).toString();
        if (t.description.isEmpty())
            t.description = a.value(QLatin1String("_description")).toString();
        t.paperId = a.value(QLatin1String("size")).toString();
        t.paperWidth = lengthAttr(a, QLatin1String("width"), 0);
        t.paperHeight = lengthAttr(a, QLatin1String("height"), 0);
        while (child()) {
            const QStringView n = x.name();
            // The first label shape counts, and later ones are skipped because shape is then set.
            // Cutting the six characters of "Label-" turns "Label-round" into "round".
            if (n.startsWith(QLatin1String("Label-")) && t.shape.isEmpty()) {
                t.shape = n.mid(6).toString();
                const auto la = x.attributes();
                if (t.shape == QLatin1String("round") || t.shape == QLatin1String("cd")) {
                    // Round shapes give a radius: 20 mm makes a box of 40 by 40 mm.
                    t.width = t.height = 2 * lengthAttr(la, QLatin1String("radius"), 0);
                } else {
                    t.width = lengthAttr(la, QLatin1String("width"), 0);
                    t.height = lengthAttr(la, QLatin1String("height"), 0);
                }
                while (child()) {
                    if (x.name() == QLatin1String("Layout")) {
                        const auto l = x.attributes();
                        Layout lay;
                        // A missing or unreadable count becomes 0, so users of a layout must
                        // expect that.
                        lay.nx = l.value(QLatin1String("nx")).toInt();
                        lay.ny = l.value(QLatin1String("ny")).toInt();
                        lay.x0 = lengthAttr(l, QLatin1String("x0"), 0);
                        lay.y0 = lengthAttr(l, QLatin1String("y0"), 0);
                        lay.dx = lengthAttr(l, QLatin1String("dx"), 0);
                        lay.dy = lengthAttr(l, QLatin1String("dy"), 0);
                        t.layouts.append(lay);
                    }
                    // Needed for a Layout too, since child() has entered it and its end is still
                    // to be read.
                    skip();
                }
            } else
                skip();
        }
    }

    void objects()
    {
        doc.rotate = boolAttr(x.attributes(), QLatin1String("rotate"), false);
        while (child()) {
            const QStringView n = x.name();
            Object o;
            // Counts every object element, including the kinds skipped below, so the number tells
            // the place in the file and may be higher than the place in doc.objects.
            o.number = ++m_objects;
            if (m_objects > kMaxObjects) {
                m_error = QStringLiteral("Die Datei enthält mehr als %1 Objekte.").arg(kMaxObjects);
                return;
            }
            const auto a = x.attributes();
            o.x = lengthAttr(a, QLatin1String("x"), 0);
            o.y = lengthAttr(a, QLatin1String("y"), 0);
            o.w = lengthAttr(a, QLatin1String("w"), 0);
            o.h = lengthAttr(a, QLatin1String("h"), 0);
            // A coefficient that is missing or not finite keeps the value the new Object starts
            // with.
            for (int i = 0; i < 6; ++i)
                o.affine[i] = doubleAttr(a, QLatin1String(kAffine[i]), o.affine[i]);
            o.shadow = boolAttr(a, QLatin1String("shadow"), false);
            if (n == QLatin1String("Object-text")) {
                o.kind = Object::Text;
                // text() reads the children itself, so no skip() follows here as it does for the
                // other kinds.
                text(o, a);
            } else if (n == QLatin1String("Object-box") || n == QLatin1String("Object-ellipse")) {
                o.kind = n == QLatin1String("Object-box") ? Object::Box : Object::Ellipse;
                shape(o, a);
                o.fillColor = colorAttr(a, QLatin1String("fill_color"), 0);
                // Must come after shape(), which assigns the flag for the line colour; the fill
                // colour can only add to it.
                o.colorFromField |= a.hasAttribute(QLatin1String("fill_color_field"));
                skip();
            } else if (n == QLatin1String("Object-line")) {
                o.kind = Object::Line;
                // A line has no w and h but a distance to its far end, kept in the same two
                // members. Unlike a size it may be negative.
                o.w = lengthAttr(a, QLatin1String("dx"), 0);
                o.h = lengthAttr(a, QLatin1String("dy"), 0);
                shape(o, a);
                skip();
            } else if (n == QLatin1String("Object-image")) {
                o.kind = Object::Image;
                o.src = a.value(QLatin1String("src")).toString();
                o.srcField = a.value(QLatin1String(doc.version >= 4 ? "src_field" : "field")).toString();
                skip();
            } else if (n == QLatin1String("Object-barcode")) {
                o.kind = Object::Barcode;
                o.backend = a.value(QLatin1String("backend")).toString();
                o.style = a.value(QLatin1String("style")).toString();
                o.showText = boolAttr(a, QLatin1String("text"), true);
                o.checksum = boolAttr(a, QLatin1String("checksum"), true);
                o.color = colorAttr(a, QLatin1String("color"), 0x000000ff);
                o.data = a.value(QLatin1String("data")).toString();
                o.dataField = a.value(QLatin1String("field")).toString();
                skip();
            } else {
                // The element name is kept, so the caller can tell what was left out.
                doc.skipped.append(n.toString());
                skip();
                continue;
            }
            doc.objects.append(o);
        }
    }

    void shape(Object &o, const QXmlStreamAttributes &a)
    {
        // Widths are kept in points, while lengthAttr() gives millimetres, hence the conversion
        // back. "0.5mm" becomes about 1.42 points; an unreadable width falls back to 25.4 / 72 mm,
        // which is 1 point.
        o.lineWidthPt = 1;
        if (a.hasAttribute(QLatin1String("line_width")))
            o.lineWidthPt = lengthAttr(a, QLatin1String("line_width"), 25.4 / 72) * 72 / 25.4;
        o.lineColor = colorAttr(a, QLatin1String("line_color"), 0x000000ff);
        o.colorFromField = a.hasAttribute(QLatin1String("line_color_field"));
    }

    // Attributes that are absent leave the object as it is. With several spans in a text this is
    // called for each in turn, so the last one to name a property decides it for the whole object.
    void font(Object &o, const QXmlStreamAttributes &a)
    {
        if (a.hasAttribute(QLatin1String("font_family")))
            o.fontFamily = a.value(QLatin1String("font_family")).toString();
        if (a.hasAttribute(QLatin1String("font_size")))
            o.fontSize = doubleAttr(a, QLatin1String("font_size"), o.fontSize);
        if (a.hasAttribute(QLatin1String("font_weight"))) {
            const QStringView w = a.value(QLatin1String("font_weight"));
            // Takes the word or a number: "700" is bold, "400" is not, and "normal" converts to 0
            // and is not bold either.
            o.bold = w.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0 || w.toInt() >= 600;
        }
        o.italic = boolAttr(a, QLatin1String("font_italic"), o.italic);
        o.underline = boolAttr(a, QLatin1String("font_underline"), o.underline);
        o.color = colorAttr(a, QLatin1String("color"), o.color);
        if (a.hasAttribute(QLatin1String("line_spacing")))
            o.lineSpacing = doubleAttr(a, QLatin1String("line_spacing"), 1);
    }

    void text(Object &o, const QXmlStreamAttributes &a)
    {
        const bool qt = doc.version >= 4;
        o.justify = a.value(QLatin1String(qt ? "align" : "justify")).toString();
        o.valign = a.value(QLatin1String("valign")).toString();
        o.autoShrink = boolAttr(a, QLatin1String("auto_shrink"), false);
        if (qt) {
            font(o, a);
            // A missing attribute differs from "none" too, so wrapping is on unless it is switched
            // off.
            o.wrap = a.value(QLatin1String("wrap")).compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
            while (child()) {
                if (x.name() == QLatin1String("p")) {
                    // A paragraph is one line, with its fields written inside the text as ${...}.
                    o.lines.append(fieldPieces(x.readElementText(QXmlStreamReader::IncludeChildElements)));
                    // readElementText() consumes the end tag itself, so child() never sees it and
                    // the depth it added has to be taken back here.
                    --m_depth;
                } else
                    skip();
            }
        } else {
            // span() appends to the last line, so there must be one before the first span is read.
            o.lines.append(TextLine{});
            bool top = true;
            while (child()) {
                if (x.name() == QLatin1String("Span")) {
                    font(o, x.attributes());
                    span(o, top);
                    top = false;
                } else
                    skip();
            }
        }
        // gLabels 3 writes "Left", "Center"; glabels-qt "left", "hcenter", "vcenter".
        const auto normal = [](const QString &v, const char *def) {
            // The result is one of five words. An empty or unknown value gives the default, so a
            // missing valign becomes "Top".
            const QString l = v.toLower();
            if (l.endsWith(QLatin1String("center")))
                return QStringLiteral("Center");
            if (l == QLatin1String("right") || l == QLatin1String("bottom"))
                return l == QLatin1String("right") ? QStringLiteral("Right") : QStringLiteral("Bottom");
            return QString::fromLatin1(def);
        };
        o.justify = normal(o.justify, "Left");
        o.valign = normal(o.valign, "Top");
    }

    // A gLabels 3 span: text, fields, line breaks and spans within.
    void span(Object &o, bool top)
    {
        // Does not use child(), which would pass over the text between the elements; the depth is
        // counted here in the same way.
        while (!x.atEnd() && m_error.isEmpty()) {
            x.readNext();
            if (x.isCharacters()) {
                // The writer indents nothing inside spans; keep blanks as typed.
                o.lines.last().append({x.text().toString(), false});
            } else if (x.tokenType() == QXmlStreamReader::EntityReference) {
                m_error = QStringLiteral("Die Datei verweist auf eine XML-Entität; sie wird nicht gelesen.");
                return;
            } else if (x.isStartElement()) {
                if (++m_depth > kMaxDepth) {
                    m_error = QStringLiteral("Die Datei ist tiefer verschachtelt, als ein Label sein kann.");
                    return;
                }
                const QStringView n = x.name();
                // A break opens a new line, and the pieces that follow go there. Its own end tag
                // is still unread, hence the skip().
                if (n == QLatin1String("NL")) {
                    o.lines.append(TextLine{});
                    skip();
                } else if (n == QLatin1String("Field")) {
                    o.lines.last().append({x.attributes().value(QLatin1String("name")).toString(), true});
                    skip();
                } else if (n == QLatin1String("Span")) {
                    // The object holds one font, and that of an inner span is not applied. One
                    // directly inside the first span is marked as mixed only when it names a
                    // family or size; deeper ones and those in later spans are always marked.
                    if (!top || x.attributes().hasAttribute(QLatin1String("font_family"))
                        || x.attributes().hasAttribute(QLatin1String("font_size")))
                        o.mixedSpans = true;
                    span(o, false);
                } else
                    skip();
            } else if (x.isEndElement()) {
                // Inner elements have consumed their own ends, so this end tag closes the span
                // itself.
                --m_depth;
                return;
            }
        }
    }

    void data()
    {
        while (child()) {
            const QStringView n = x.name();
            const auto a = x.attributes();
            const QString name = a.value(QLatin1String("name")).toString();
            if (n == QLatin1String("Pixdata")) {
                // A child element inside Pixdata is a reader error here, which makes run() refuse
                // the file.
                const QByteArray raw = QByteArray::fromBase64(x.readElementText().toLatin1());
                --m_depth;
                // A picture that cannot be decoded still gets its entry, with empty PNG bytes.
                doc.data[name].png = pixdataToPng(raw);
            } else if (n == QLatin1String("File")) {
                const QString mime = a.value(QLatin1String("mimetype")).toString();
                const QString format = a.value(QLatin1String("format")).toString();
                // Read before the type is looked at, so a file of an unknown type is consumed too;
                // it gets no entry.
                const QString body = x.readElementText(QXmlStreamReader::IncludeChildElements);
                --m_depth;
                if (mime == QLatin1String("image/png"))
                    doc.data[name].png = QByteArray::fromBase64(body.toLatin1());
                else if (mime == QLatin1String("image/svg+xml") || format.compare(QLatin1String("SVG"), Qt::CaseInsensitive) == 0)
                    doc.data[name].svg = body.toUtf8();
            } else
                skip();
        }
    }

    static constexpr const char *kAffine[6] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    QXmlStreamReader x;
    Document doc;
    // Starts at 1 because run() has entered the root element without going through child().
    int m_depth = 1;
    int m_objects = 0;
    QString m_error;
};

} // namespace

// A quick look at the first bytes. Any gzip stream and any XML with a declaration passes, so true
// only means that parse() is worth trying.
bool looksLikeGlabels(const QByteArray &head)
{
    if (head.size() >= 2 && uchar(head[0]) == 0x1f && uchar(head[1]) == 0x8b)
        return true;
    QByteArray h = head;
    // A byte order mark is not white space to trimmed() and would hide the tag behind it.
    if (h.startsWith("\xEF\xBB\xBF"))
        h = h.mid(3);
    h = h.trimmed();
    return h.startsWith("<?xml") || h.startsWith("<Glabels-document");
}

std::optional<Document> parse(const QByteArray &bytes, QString *why)
{
    // Callers may pass no place for the reason; the code below can then write through the pointer
    // without asking.
    QString ignored;
    if (!why)
        why = &ignored;
    if (bytes.size() > kMaxFileBytes) {
        *why = QStringLiteral("Die Datei ist größer als %1 MB.").arg(kMaxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    QByteArray xml = bytes;
    // The content decides whether to unpack, not a file name. After unpacking, both forms take the
    // same path.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b) {
        auto inflated = gunzip(bytes, why);
        if (!inflated)
            return std::nullopt;
        xml = std::move(*inflated);
    }
    return Parser(xml).run(why);
}

std::optional<double> lengthMm(QStringView text)
{
    // Accepts "12", ".5" and "1e2 mm", but not "5.", since a digit must follow the point. Units
    // are matched in lower case only.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*(pt|in|mm|cm|pc)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // Rejects values beyond a million in the unit as written, before conversion.
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e6)
        return std::nullopt;
    const QString unit = m.captured(2);
    if (unit == QLatin1String("mm"))
        return v;
    if (unit == QLatin1String("cm"))
        return v * 10;
    if (unit == QLatin1String("in"))
        return v * 25.4;
    // A pica is 12 points, so "1pc" gives about 4.23 mm.
    if (unit == QLatin1String("pc"))
        return v * 12 * 25.4 / 72;
    // Reached for "pt" and for a bare number, which counts as points: "72" gives 25.4 mm.
    return v * 25.4 / 72;
}

} // namespace glabels
