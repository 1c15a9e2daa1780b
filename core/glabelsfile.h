// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// gLabels label files (gLabels 3 and glabels-qt, gzip-compressed or plain XML),
// read into a plain description of their template, objects and merge source.
// Nothing here knows our label document; glabelsimport maps it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace glabels {

// What one file may hold; over it the file is refused.
inline constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;
inline constexpr qint64 kMaxXmlBytes = 64LL * 1024 * 1024; // after decompression
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxObjects = 10000;

struct Layout {
    int nx = 1, ny = 1;
    double x0 = 0, y0 = 0, dx = 0, dy = 0; // mm
};

struct Template {
    QString brand, part, description;
    QString paperId;                  // "A4", "US-Letter", "Other", ...
    double paperWidth = 0, paperHeight = 0; // mm, 0 when the file names only the id
    QString shape;                    // "rectangle", "round", "ellipse", "cd", "" none
    double width = 0, height = 0;     // one label, mm
    QList<Layout> layouts;
};

// One run of a text's content: plain text or a merge field.
struct TextPiece {
    QString text;
    bool field = false;
};
using TextLine = QList<TextPiece>;

struct Object {
    enum Kind { Text, Box, Ellipse, Line, Image, Barcode } kind = Text;
    int number = 0; // 1-based place in the file, for the report
    double x = 0, y = 0, w = 0, h = 0; // mm; a line's w/h are its dx/dy
    double affine[6] = {1, 0, 0, 1, 0, 0};
    bool shadow = false;

    // Box, ellipse, line.
    double lineWidthPt = 1;
    std::uint32_t lineColor = 0x000000ff; // 0xRRGGBBAA
    std::uint32_t fillColor = 0;
    bool colorFromField = false;

    // Text.
    QList<TextLine> lines;
    QString fontFamily = QStringLiteral("Sans");
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    std::uint32_t color = 0x000000ff;
    QString justify = QStringLiteral("Left"); // Left, Right, Center
    QString valign = QStringLiteral("Top");   // Top, Center, Bottom
    bool autoShrink = false;
    bool wrap = true;
    double lineSpacing = 1;
    bool mixedSpans = false; // inner spans with fonts of their own

    // Image.
    QString src, srcField;

    // Barcode.
    QString backend, style, data, dataField;
    bool showText = true, checksum = true;

    bool rotated() const
    {
        return affine[1] != 0 || affine[2] != 0 || affine[0] != 1 || affine[3] != 1;
    }
    bool hasFields() const;
};

struct EmbeddedImage {
    QByteArray png; // PNG bytes (gLabels 3 pixdata is converted)
    QByteArray svg;
};

struct Document {
    int version = 3; // 3 for gLabels 3, 4 for glabels-qt
    Template tmpl;
    bool rotate = false;
    QList<Object> objects;
    QString mergeType, mergeSrc;
    QMap<QString, EmbeddedImage> data;
    QStringList skipped; // objects of kinds we do not know, by tag
};

// True when the first bytes are those of a gLabels file (gzip or XML).
bool looksLikeGlabels(const QByteArray &head);

// Parses a whole file's bytes. nullopt with a German reason when refused.
std::optional<Document> parse(const QByteArray &bytes, QString *why);

// "Name ${field} rest" as pieces; glabels-qt writes merge fields this way.
TextLine fieldPieces(const QString &text);

// "12.5mm", "1in", "30pt", "2cm", "1pc", a bare number in points -> mm.
std::optional<double> lengthMm(QStringView text);

} // namespace glabels
