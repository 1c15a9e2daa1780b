// SPDX-License-Identifier: GPL-2.0-or-later
#include "barcodeencoder.h"
#include "qrmask.h"

#include <zint.h>

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// zint's own list, without the composite codes: they need a second message
// the element has no field for.
const QList<BarcodeSymbology> &table()
{
    // Built once, on the first call; later calls share the same list, so references to it stay
    // good for the whole run.
    static const QList<BarcodeSymbology> all = [] {
        const QList<BarcodeSymbology> rows{
        {13, QStringLiteral("EAN-13 / EAN-8"), true},
        {34, QStringLiteral("UPC-A"), true},
        {20, QStringLiteral("Code 128"), true},
        {16, QStringLiteral("GS1-128"), true},
        {8, QStringLiteral("Code 39"), true},
        {3, QStringLiteral("Interleaved 2 of 5"), true},
        {71, QStringLiteral("Data Matrix"), true},
        {58, QStringLiteral("QR Code"), true},
        {55, QStringLiteral("PDF417"), true},
        {92, QStringLiteral("Aztec Code"), true},
        {1, QStringLiteral("Code 11"), false},
        {2, QStringLiteral("2 of 5 Standard (Matrix)"), false},
        {4, QStringLiteral("2 of 5 IATA"), false},
        {6, QStringLiteral("2 of 5 Data Logic"), false},
        {7, QStringLiteral("2 of 5 Industrial"), false},
        {9, QStringLiteral("Extended Code 39"), false},
        {14, QStringLiteral("EAN + Check Digit"), false},
        {18, QStringLiteral("Codabar"), false},
        {21, QStringLiteral("Deutsche Post Leitcode"), false},
        {22, QStringLiteral("Deutsche Post Identcode"), false},
        {23, QStringLiteral("Code 16k"), false},
        {24, QStringLiteral("Code 49"), false},
        {25, QStringLiteral("Code 93"), false},
        {28, QStringLiteral("Flattermarken"), false},
        {29, QStringLiteral("GS1 DataBar Omnidirectional"), false},
        {30, QStringLiteral("GS1 DataBar Limited"), false},
        {31, QStringLiteral("GS1 DataBar Expanded"), false},
        {32, QStringLiteral("Telepen Alpha"), false},
        {35, QStringLiteral("UPC-A + Check Digit"), false},
        {37, QStringLiteral("UPC-E"), false},
        {38, QStringLiteral("UPC-E + Check Digit"), false},
        {40, QStringLiteral("USPS (U.S. Postal Service) POSTNET"), false},
        {47, QStringLiteral("MSI Plessey"), false},
        {49, QStringLiteral("Facing Identification Mark"), false},
        {50, QStringLiteral("LOGMARS"), false},
        {51, QStringLiteral("Pharmacode One-Track"), false},
        {52, QStringLiteral("Pharmazentralnummer"), false},
        {53, QStringLiteral("Pharmacode Two-Track"), false},
        {54, QStringLiteral("Brazilian CEPNet Postal Code"), false},
        {56, QStringLiteral("Compact PDF417 (Truncated PDF417)"), false},
        {57, QStringLiteral("MaxiCode"), false},
        {60, QStringLiteral("Code 128 (Subset B)"), false},
        {63, QStringLiteral("Australia Post Standard Customer"), false},
        {66, QStringLiteral("Australia Post Reply Paid"), false},
        {67, QStringLiteral("Australia Post Routing"), false},
        {68, QStringLiteral("Australia Post Redirection"), false},
        {69, QStringLiteral("ISBN"), false},
        {70, QStringLiteral("Royal Mail 4-State Customer Code"), false},
        {72, QStringLiteral("EAN-14"), false},
        {73, QStringLiteral("Vehicle Identification Number"), false},
        {74, QStringLiteral("Codablock-F"), false},
        {75, QStringLiteral("NVE-18 (SSCC-18)"), false},
        {76, QStringLiteral("Japanese Postal Code"), false},
        {77, QStringLiteral("Korea Post"), false},
        {79, QStringLiteral("GS1 DataBar Stacked"), false},
        {80, QStringLiteral("GS1 DataBar Stacked Omnidirectional"), false},
        {81, QStringLiteral("GS1 DataBar Expanded Stacked"), false},
        {82, QStringLiteral("USPS PLANET"), false},
        {84, QStringLiteral("MicroPDF417"), false},
        {85, QStringLiteral("USPS Intelligent Mail (OneCode)"), false},
        {86, QStringLiteral("UK Plessey"), false},
        {87, QStringLiteral("Telepen Numeric"), false},
        {89, QStringLiteral("ITF-14"), false},
        {90, QStringLiteral("Dutch Post KIX Code"), false},
        {93, QStringLiteral("DAFT Code"), false},
        {96, QStringLiteral("DPD Code"), false},
        {97, QStringLiteral("Micro QR Code"), false},
        {98, QStringLiteral("HIBC (Health Industry Barcode) Code 128"), false},
        {99, QStringLiteral("HIBC Code 39"), false},
        {102, QStringLiteral("HIBC Data Matrix"), false},
        {104, QStringLiteral("HIBC QR Code"), false},
        {106, QStringLiteral("HIBC PDF417"), false},
        {108, QStringLiteral("HIBC MicroPDF417"), false},
        {110, QStringLiteral("HIBC Codablock-F"), false},
        {112, QStringLiteral("HIBC Aztec Code"), false},
        {115, QStringLiteral("DotCode"), false},
        {116, QStringLiteral("Han Xin (Chinese Sensible) Code"), false},
        {121, QStringLiteral("Royal Mail 4-State Mailmark"), false},
        {128, QStringLiteral("Aztec Runes"), false},
        {129, QStringLiteral("Code 32"), false},
        {140, QStringLiteral("Channel Code"), false},
        {141, QStringLiteral("Code One"), false},
        {142, QStringLiteral("Grid Matrix"), false},
        {143, QStringLiteral("UPNQR (Univerzalnega Plačilnega Naloga QR)"), false},
        {144, QStringLiteral("Ultracode"), false},
        {145, QStringLiteral("Rectangular Micro QR Code (rMQR)"), false},
        {146, QStringLiteral("IBM BC412 (SEMI T1-95)"), false},
        };
        // Numbers the linked zint does not support are dropped here. symbologyName then returns
        // nothing for them, and encodeFitted reports them as unknown instead of passing them to
        // zint.
        QList<BarcodeSymbology> valid;
        for (const BarcodeSymbology &s : rows)
            if (ZBarcode_ValidID(s.id))
                valid.append(s);
        return valid;
    }();
    return all;
}

// Decides where the element's Option goes: for these symbologies run puts it into zint's option_1,
// for the others into option_2. optionMeaning uses the same test, so the panel's wording and the
// encoding agree.
bool usesErrorCorrection(int id)
{
    switch (id) {
    case BARCODE_QRCODE:
    case BARCODE_MICROQR:
    case BARCODE_HIBC_QR:
    case BARCODE_RMQR:
    case BARCODE_AZTEC:
    case BARCODE_HIBC_AZTEC:
    case BARCODE_PDF417:
    case BARCODE_PDF417COMP:
    case BARCODE_HIBC_PDF:
    case BARCODE_HANXIN:
    case BARCODE_GRIDMATRIX:
    case BARCODE_ULTRA:
        return true;
    default:
        return false;
    }
}

bool isDataMatrix(int id) { return id == BARCODE_DATAMATRIX || id == BARCODE_HIBC_DM; }

// ZBarcode_Delete also frees the vector shapes hanging off the symbol, so anything needed later
// must be copied out while the SymbolPtr lives. takeGrid and takeShapes do that.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// What zint allows, as its messages put it in parentheses.
QString allowedText(const QString &zint)
{
    // Matches an innermost parenthesis ending in "only": "(digits only)" gives " Erlaubt sind nur:
    // Ziffern." Without such a parenthesis the result is empty and the caller's sentence stands
    // alone.
    static const QRegularExpression paren(QStringLiteral("\\(([^()]*) only\\)"));
    const QRegularExpressionMatch m = paren.match(zint);
    if (!m.hasMatch())
        return {};
    QString what = m.captured(1);
    // Only the word on its own is caught here, to read as a pair joined by "und". Inside a longer
    // list the replacement below uses a comma: "alphanumerics and space" becomes "Großbuchstaben,
    // Ziffern und Leerzeichen".
    if (what == u"alphanumerics")
        what = QStringLiteral("Großbuchstaben und Ziffern");
    what.replace(QStringLiteral("alphanumerics"), QStringLiteral("Großbuchstaben, Ziffern"));
    what.replace(QStringLiteral("space"), QStringLiteral("Leerzeichen"));
    what.replace(QStringLiteral("digits"), QStringLiteral("Ziffern"));
    what.replace(QStringLiteral("upper case A-Z"), QStringLiteral("Großbuchstaben A-Z"));
    what.replace(QStringLiteral("letters"), QStringLiteral("Buchstaben"));
    what.replace(QStringLiteral(" and "), QStringLiteral(" und "));
    what.replace(QStringLiteral(" or "), QStringLiteral(" oder "));
    // The leading space is there because germanError appends this to a finished sentence. Words
    // without a replacement above stay in English.
    return QStringLiteral(" Erlaubt sind nur: %1.").arg(what);
}

// zint's English error as a German sentence about the symbology.
QString germanError(int rc, const QString &zint, const QString &symbology)
{
    // Tried before the return code, because the text names both digits while the code alone gives
    // only the general sentence. "check digit '1', expecting '2'" becomes "Die Prüfziffer 1 ist
    // falsch, richtig wäre 2."
    static const QRegularExpression check(QStringLiteral("check digit '(.)', expecting '(.)'"));
    if (const QRegularExpressionMatch m = check.match(zint); m.hasMatch())
        return QStringLiteral("Die Prüfziffer %1 ist falsch, richtig wäre %2.").arg(m.captured(1), m.captured(2));
    switch (rc) {
    case ZINT_ERROR_TOO_LONG:
        // One return code covers data too short, too long or of a wrong length, so the text has to
        // tell them apart; if it says neither, the neutral sentence below is used.
        if (zint.contains(QLatin1String("too short"), Qt::CaseInsensitive))
            return QStringLiteral("Die Daten sind für %1 zu kurz.").arg(symbology);
        if (zint.contains(QLatin1String("too long"), Qt::CaseInsensitive))
            return QStringLiteral("Die Daten sind für %1 zu lang.").arg(symbology);
        return QStringLiteral("Die Daten haben nicht die Länge, die %1 verlangt.").arg(symbology);
    case ZINT_ERROR_INVALID_DATA:
        if (zint.contains(QLatin1String("No input data"), Qt::CaseInsensitive))
            return QStringLiteral("Der Code hat keine Daten.");
        if (zint.contains(QLatin1String("character"), Qt::CaseInsensitive))
            return QStringLiteral("Die Daten enthalten Zeichen, die %1 nicht darstellen kann.").arg(symbology)
                + allowedText(zint);
        return QStringLiteral("Die Daten passen nicht zu %1.").arg(symbology) + allowedText(zint);
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("Die Prüfziffer ist falsch.");
    case ZINT_ERROR_INVALID_OPTION:
        return QStringLiteral("Die Einstellung der Option passt nicht zu %1.").arg(symbology);
    case ZINT_ERROR_MEMORY:
        return QStringLiteral("Für den Code ist nicht genug Speicher frei.");
    default:
        return QStringLiteral("Der Code %1 konnte nicht erzeugt werden.").arg(symbology);
    }
}

bool isAscii(const QByteArray &utf8)
{
    // Where char is signed, a UTF-8 lead byte such as 0xC3 is negative and would pass as less than
    // 0x80; the cast prevents that. Empty data counts as ASCII.
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A matrix code whose drawing is its module grid and nothing else: its dark
// modules are read from the grid, sparing zint's drawing of them (a tenth of
// a QR code's time). MaxiCode, DotCode and Ultracode draw more than squares.
bool drawnAsGrid(int id)
{
    switch (id) {
    case BARCODE_QRCODE:
    case BARCODE_MICROQR:
    case BARCODE_HIBC_QR:
    case BARCODE_UPNQR:
    case BARCODE_RMQR:
    case BARCODE_DATAMATRIX:
    case BARCODE_HIBC_DM:
    case BARCODE_AZTEC:
    case BARCODE_HIBC_AZTEC:
    case BARCODE_AZRUNE:
    case BARCODE_HANXIN:
    case BARCODE_GRIDMATRIX:
        return true;
    default:
        return false;
    }
}

// One run of zint; rc and its text when it failed. Without vector only the
// module grid is made. mask 1 to 8 takes QR's mask 0 to 7 instead of choosing one.
SymbolPtr run(int id, int option, bool showText, const QByteArray &utf8, float height, int *rc, bool vector = true,
              int mask = 0)
{
    SymbolPtr s(ZBarcode_Create());
    // A failed allocation returns a null pointer along with the error code, so callers test the
    // pointer before reading the symbol.
    if (!s) {
        *rc = ZINT_ERROR_MEMORY;
        return s;
    }
    s->symbology = id;
    s->scale = 0.5f; // vector units are then modules
    s->show_hrt = showText ? 1 : 0;
    s->input_mode = UNICODE_MODE;
    // A scanner returns exactly the text on the label: umlauts as UTF-8, announced.
    if (!isAscii(utf8) && ZBarcode_Cap(id, ZINT_CAP_ECI))
        s->eci = 26;
    // A height of 0 leaves the choice to zint, as encodeFitted wants for fixed-shape symbols.
    if (height > 0)
        s->height = height;
    // zint reads the mask from the bits above the low byte, counted from one: mask 1 gives 256 and
    // means QR mask 0. Zero leaves the field alone, and zint chooses.
    if (mask > 0)
        s->option_3 = mask << 8;
    // An Option of 0 or less sets neither field, so zint's default applies.
    if (option > 0) {
        if (usesErrorCorrection(id))
            s->option_1 = option;
        else
            s->option_2 = option; // check digit, or a DataMatrix's size
    }
    // zint would measure data of length 0 itself, as a terminated string; encodeFitted turns empty
    // data away beforehand. Plain ZBarcode_Encode fills the module grid but leaves the vector
    // pointer null, so only takeGrid can read its result.
    const auto *data = reinterpret_cast<const unsigned char *>(utf8.constData());
    *rc = vector ? ZBarcode_Encode_and_Buffer_Vector(s.get(), data, int(utf8.size()), 0)
                 : ZBarcode_Encode(s.get(), data, int(utf8.size()));
    return s;
}

// A hexagon's corners, as zint's own drawings place them: pointed at the top and
// bottom, or at the sides when turned by 90 degrees.
QPolygonF hexagon(const zint_vector_hexagon &h)
{
    // The diameter runs from tip to tip, and across is its √3/4. With diameter 4 the tips lie 2
    // from the centre and the other corners 1 along and 1.73 to the side, which is again a
    // distance of 2.
    const double r = h.diameter / 2, half = h.diameter / 4, across = 0.43301270189221932 * h.diameter;
    const bool upright = h.rotation == 0 || h.rotation == 180;
    QPolygonF p;
    // The corners are listed once, along the axis through the tips and to its side; this lambda
    // lays that axis vertically or horizontally.
    const auto at = [&](double along, double side) {
        p << (upright ? QPointF(h.x + side, h.y + along) : QPointF(h.x + along, h.y + side));
    };
    at(r, 0);
    at(half, across);
    at(-half, across);
    at(-r, 0);
    at(-half, -across);
    at(half, -across);
    return p;
}

// zint gives a matrix symbol's dark modules as runs along each row; runs of the
// same columns in the rows below join one rectangle. Fewer rectangles make a
// smaller PDF page and a faster one.
void joinRows(QList<QRectF> &bars)
{
    // Sorting by column, then width, then row puts pieces that can join next to each other, so
    // comparing with the last rectangle is enough. Runs of width 3 at x 0 in rows 0 and 1 become
    // one rectangle of height 2.
    std::stable_sort(bars.begin(), bars.end(), [](const QRectF &a, const QRectF &b) {
        return a.x() != b.x() ? a.x() < b.x() : a.width() != b.width() ? a.width() < b.width() : a.y() < b.y();
    });
    QList<QRectF> joined;
    joined.reserve(bars.size());
    for (const QRectF &r : std::as_const(bars)) {
        if (!joined.isEmpty()) {
            QRectF &last = joined.last();
            // The comparisons are exact: edges that differ even slightly stay separate rectangles,
            // which costs size but leaves the drawing the same.
            if (last.x() == r.x() && last.width() == r.width() && last.bottom() == r.top()) {
                last.setBottom(r.bottom());
                continue;
            }
        }
        joined.append(r);
    }
    bars = joined;
}

// The dark modules of the grid as runs along each row, a run continued by the
// same run in the rows below taken as one rectangle: the shapes zint would draw.
void takeGrid(const zint_symbol &s, BarcodeSymbol &out)
{
    out.width = s.width;
    out.height = s.rows;
    // Limits the reads below to the modules one row of encoded_data can hold.
    const int width = std::clamp(s.width, 0, int(sizeof(s.encoded_data[0])) * 8);
    // Rounded up to whole 64-bit words: 21 modules take one word, 177 take three.
    const int words = (width + 63) / 64;
    std::vector<std::uint64_t> row(size_t(words) + 1);
    // The first module at or after from that is dark (or light), width if none.
    const auto next = [&](int from, bool dark) {
        // Looks at 64 modules at a time, inverting the word when a light module is wanted, so that
        // the lowest set bit is the answer in both cases.
        for (int k = from >> 6; k < words; ++k) {
            std::uint64_t w = dark ? row[size_t(k)] : ~row[size_t(k)];
            // Hides the modules before the start in the first word only. From 70 the search begins
            // in word 1 with its lowest 6 bits cleared.
            if (k == from >> 6)
                w &= ~std::uint64_t(0) << (from & 63);
            // Inverted, the unused bits past the last module look like light ones. The minimum
            // makes a run that reaches the right edge end at width: in 21 modules, bit 21 gives
            // 21.
            if (w)
                return std::min(width, 64 * k + std::countr_zero(w));
        }
        return width;
    };
    thread_local std::vector<QRectF> bars; // built here, then copied once at its size
    bars.clear();
    std::vector<qsizetype> open(size_t(width), -1); // the rectangle ending above, by its left column
    for (int r = 0; r < s.rows; ++r) {
        std::fill(row.begin(), row.end(), 0);
        // Packs the bytes so that module c is bit c % 64 of word c / 64, lowest bit leftmost. Byte
        // 9, for instance, holds modules 72 to 79 and lands in word 1, shifted by 8.
        for (int b = 0; b < (width + 7) / 8; ++b)
            row[size_t(b >> 3)] |= std::uint64_t(s.encoded_data[r][b]) << (8 * (b & 7));
        // Both ways through the body set left to the end of the run, so each search continues
        // behind it.
        for (int left = next(0, true); left < width; left = next(left, true)) {
            const int right = next(left, false);
            // Entries are not cleared between rows, so this may name a rectangle that ended long
            // ago. The test for its bottom being r sorts those out: one covering rows 0 and 1 has
            // bottom 2 and cannot be continued in row 3.
            qsizetype &above = open[size_t(left)];
            if (above >= 0) {
                QRectF &b = bars[size_t(above)];
                if (b.width() == right - left && b.bottom() == r) {
                    b.setBottom(r + 1);
                    left = right;
                    continue;
                }
            }
            // Replaces the column's entry through the reference, so the next row compares with the
            // newest rectangle starting here.
            above = qsizetype(bars.size());
            bars.emplace_back(left, r, right - left, 1);
            left = right;
        }
    }
    out.bars = QList<QRectF>(bars.begin(), bars.end());
}

// Copies zint's linked lists into the symbol's own lists, since zint's shapes go when its symbol
// is deleted. The vector must not be null; encodeFitted checks that before calling.
void takeShapes(const zint_symbol &s, BarcodeSymbol &out)
{
    const zint_vector &v = *s.vector;
    out.width = v.width;
    out.height = v.height;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        if (r->colour != 8) // white: nothing to print
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_hexagon *h = v.hexagons; h; h = h->next)
        out.hexagons.append(hexagon(*h));
    for (const zint_vector_circle *c = v.circles; c; c = c->next)
        out.rings.append({c->x, c->y, c->diameter, c->width, c->colour != 0});
    for (const zint_vector_string *t = v.strings; t; t = t->next)
        out.texts.append({t->x, t->y, t->fsize, t->halign,
                          QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length)});
}

// Encodes without any cache, for both encode and barcodeProblem. The checks run from cheap to
// costly, and the first to fail returns a symbol holding only the error text.
BarcodeSymbol encodeFitted(const BarcodeObject &code, const QString &data)
{
    BarcodeSymbol out;
    const int id = code.Symbology;
    const QString name = BarcodeEncoder::symbologyName(id);
    if (name.isEmpty()) {
        out.error = QStringLiteral("Die Symbologie %1 ist unbekannt.").arg(id);
        return out;
    }
    if (data.isEmpty()) {
        out.error = QStringLiteral("Der Code hat keine Daten.");
        return out;
    }
    // Written as a negation so that NaN is refused along with zero and negative sizes; a plain "<=
    // 0" would let it through.
    if (!(code.Width > 0) || !(code.Height > 0)) {
        out.error = QStringLiteral("Der Code hat keine Breite oder keine Höhe.");
        return out;
    }
    // No sheet is larger; beyond it a hostile file would only make drawing crawl.
    constexpr float kLargest = 2000;
    if (code.Width > kLargest || code.Height > kLargest) {
        out.error = QStringLiteral("Der Code ist größer als %1 mm.").arg(int(kLargest));
        return out;
    }
    const QByteArray utf8 = data.toUtf8();
    const bool fixed = BarcodeEncoder::hasFixedRatio(id);
    // The bar height of the first and only encoding of a linear code, in modules. The real height
    // is reached further down by stretching.
    constexpr float kFirstHeight = 50;
    int rc = 0;
    const bool grid = fixed && drawnAsGrid(id);
    // A QR code is made with mask 0 and then given the mask zint would choose,
    // chosen in a tenth of zint's time; zint chooses itself if that fails.
    const bool quickMask = id == BARCODE_QRCODE;
    SymbolPtr s = run(id, code.Option, code.ShowText, utf8, fixed ? 0 : kFirstHeight, &rc, !grid, quickMask ? 1 : 0);
    // Codes below ZINT_ERROR are warnings and count as success. The second run passes no mask and
    // overwrites rc, so the checks below judge the symbol actually kept.
    if (quickMask && s && rc < ZINT_ERROR && chooseQrMask(*s) < 0)
        s = run(id, code.Option, code.ShowText, utf8, 0, &rc, false);
    // Each path is tested on what it will read: the grid path on columns and rows, as it has no
    // vector, the other on the vector's size. Both sizes are divisors further down, so zero must
    // not get past here.
    const bool made = s && (grid ? s->width > 0 && s->rows > 0
                                 : s->vector && s->vector->width > 0 && s->vector->height > 0);
    // A symbol without extent is an error even when zint reported none; germanError then falls to
    // its general sentence.
    if (rc >= ZINT_ERROR || !made) {
        out.error = germanError(rc, s ? QString::fromLatin1(s->errtxt) : QString(), name);
        return out;
    }
    const double W = std::max(0.0f, code.Width), H = std::max(0.0f, code.Height);
    if (grid)
        takeGrid(*s, out);
    else
        takeShapes(*s, out);
    // The smaller scale serves both directions, so the shape is kept: 21 by 21 modules in a 42 by
    // 30 mm box get 30/21 = 1.43 mm each, not 2. takeGrid has joined its rows already, so only
    // zint's own shapes still need joinRows.
    if (fixed) {
        if (!grid)
            joinRows(out.bars);
        out.xScale = out.yScale = std::min(W / out.width, H / out.height);
        return out;
    }
    // The bars take what the text and guard bars leave of the box's height. Bars
    // and rows lie within zint's bar height, all else below it: stretching that
    // band fits the symbol without encoding it a second time.
    out.xScale = W / out.width;
    // zint's reported height comes first, as it may differ from the one asked for; the requested
    // height is only the fallback.
    const double drawn = s->height > 0 ? s->height : kFirstHeight;
    const double extra = out.height - drawn;
    // The bar height that fills the box, in modules. With 0.5 mm per module, a 20 mm box is 40
    // modules; if 8 lie below the bars, 32 remain. A box lower than the text would come out
    // negative, so at least 1 is kept.
    const double wanted = out.xScale > 0 ? std::clamp(H / out.xScale - extra, 1.0, 5000.0) : drawn;
    // Stretches what lies within the bars and only shifts what lies below. From 50 to 32, y 25
    // becomes 16 and y 58 becomes 40; both branches give 32 at 50, so nothing tears apart there.
    const auto fit = [&](double y) { return y <= drawn ? y * wanted / drawn : y + (wanted - drawn); };
    // Top and bottom move separately, so a guard bar reaching below the others keeps its overhang:
    // 0 to 55 becomes 0 to 37, still 5 below the bars' new end at 32.
    for (QRectF &b : out.bars) {
        const double top = fit(b.top()), bottom = fit(b.bottom());
        b = QRectF(b.x(), top, b.width(), bottom - top);
    }
    // Only the baseline moves; the text size stays as zint gave it.
    for (BarcodeSymbol::Text &t : out.texts)
        t.y = fit(t.y);
    out.height = fit(out.height);
    // Normally both scales come out equal. They differ when the bar height was held at its
    // minimum: 9 modules in a 3 mm box get 0.33 mm each in height, against 0.5 in width, so the
    // symbol still fits.
    out.yScale = std::min(out.xScale, H / out.height);
    return out;
}

} // namespace

const QList<BarcodeSymbology> &BarcodeEncoder::symbologies() { return table(); }

// Known means listed in the table and supported by the linked zint, as table() has filtered out
// the rest.
bool BarcodeEncoder::isKnownSymbology(int id) { return !symbologyName(id).isEmpty(); }

QString BarcodeEncoder::symbologyName(int id)
{
    for (const BarcodeSymbology &s : table())
        if (s.id == id)
            return s.name;
    return {};
}

bool BarcodeEncoder::hasFixedRatio(int id) { return ZBarcode_Cap(id, ZINT_CAP_FIXED_RATIO) != 0; }

QString BarcodeEncoder::optionMeaning(int id)
{
    if (usesErrorCorrection(id))
        return QStringLiteral("Fehlerkorrektur");
    if (isDataMatrix(id))
        return QStringLiteral("Symbolgröße");
    // An empty result means Option has no meaning to show. Every number not handled above, even an
    // unknown one, is given the check digit wording.
    switch (id) {
    case BARCODE_EANX:
    case BARCODE_EANX_CHK:
    case BARCODE_UPCA:
    case BARCODE_UPCA_CHK:
    case BARCODE_UPCE:
    case BARCODE_UPCE_CHK:
    case BARCODE_CODE128:
    case BARCODE_GS1_128:
        return {}; // their check digits are always there
    default:
        return QStringLiteral("Prüfziffer");
    }
}

const BarcodeSymbol &BarcodeEncoder::encode(const BarcodeObject &code, const QString &data)
{
    // Creates an empty entry for a code seen for the first time. A rehash may move these entries,
    // but the list nodes stay where they are, so the iterators in byValue remain valid.
    Symbols &kept = m_codes[CodeKey{code.Symbology, code.Option, code.ShowText, code.Width, code.Height}];
    if (const auto it = kept.byValue.constFind(data); it != kept.byValue.constEnd()) {
        // splice relinks the node at the front without copying the symbol, and the iterator stored
        // for it stays valid.
        kept.order.splice(kept.order.begin(), kept.order, *it);
        return kept.order.front().second;
    }
    // Makes room before inserting, so the limit is not exceeded. The constructor keeps the limit
    // at 1 or more, so the list has a last element here. Its key must leave byValue first, while
    // the node holding it still exists.
    if (kept.order.size() >= size_t(m_limit)) {
        kept.byValue.remove(kept.order.back().first);
        kept.order.pop_back();
    }
    // Failed symbols are kept as well, so a value that cannot be encoded is tried once and then
    // answered from the cache.
    kept.order.emplace_front(data, encodeFitted(code, data));
    kept.byValue.insert(data, kept.order.begin());
    return kept.order.front().second;
}

qsizetype BarcodeEncoder::cachedCount() const
{
    qsizetype n = 0;
    for (const Symbols &s : m_codes)
        n += s.byValue.size();
    return n;
}

QString barcodeProblem(const BarcodeObject &code, const QString &data)
{
    // Does the whole encoding on every call, past the cache. An unknown symbology or an unusable
    // box size is reported too, not only unsuitable data.
    return encodeFitted(code, data).error;
}
