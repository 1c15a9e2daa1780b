// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Barcodes and 2D codes through zint: the symbologies offered, and the symbol
// of one data value as shapes in module units, fitted to the element's box.

#include "labeldocument.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <list>
#include <utility>

struct BarcodeSymbology {
    int id = 0;      // zint's number, as the file stores it
    QString name;    // as offered in lists
    bool common = false;
};

// One encoded symbol. Coordinates are modules (the narrowest bar's width),
// origin top-left, y down; draw it scaled by xScale/yScale mm per module.
struct BarcodeSymbol {
    struct Ring { double x, y, d, w; bool background; }; // circle outline (w 0: a disc)
    struct Text { double x, y, size; int align; QString text; }; // y baseline; align 0 centre, 1 left, 2 right

    double width = 0, height = 0; // whole symbol, modules
    double xScale = 0, yScale = 0; // mm per module in the element's box
    QList<QRectF> bars;
    QList<QPolygonF> hexagons; // MaxiCode's modules
    QList<Ring> rings;
    QList<Text> texts;
    QString error; // German; the symbol is empty when set
    bool ok() const { return error.isEmpty(); }
};

class BarcodeEncoder {
public:
    explicit BarcodeEncoder(qsizetype cacheLimit = kCacheLimit) : m_limit(std::max<qsizetype>(1, cacheLimit)) {}

    // The common ones first, then the rest by zint's number.
    static const QList<BarcodeSymbology> &symbologies();
    static bool isKnownSymbology(int id);
    static QString symbologyName(int id); // empty when unknown
    // A square or fixed-shape symbol (QR, DataMatrix, Aztec, MaxiCode ...).
    static bool hasFixedRatio(int id);
    // What Option means for this symbology, for the panel ("Fehlerkorrektur", "Prüfziffer", ...).
    static QString optionMeaning(int id);

    // The symbol of data in the code's symbology, option and text choice, fitted to
    // its Width x Height: a linear code's bars fill the height its text leaves; a
    // fixed-shape symbol keeps its shape inside the box. Kept per value: a job
    // encodes a value shared by many labels once. Each code (symbology, option,
    // text choice, size) keeps its own symbols, at most cacheLimit of them
    // (kCacheLimit unless told), the least recently used going first: a job of a
    // million distinct values stays small, and one code's distinct values do not
    // push out another code's repeated ones. The reference is good until the next call.
    const BarcodeSymbol &encode(const BarcodeObject &code, const QString &data);
    static constexpr qsizetype kCacheLimit = 2048;
    void clear() { m_codes.clear(); }
    qsizetype cachedCount() const; // symbols kept over all codes

private:
    struct CodeKey {
        int symbology, option;
        bool showText;
        float width, height;
        bool operator==(const CodeKey &) const = default;
    };
    friend size_t qHash(const CodeKey &k, size_t seed) noexcept
    {
        return qHashMulti(seed, k.symbology, k.option, k.showText, k.width, k.height);
    }
    // One code's symbols, most recently used first.
    struct Symbols {
        std::list<std::pair<QString, BarcodeSymbol>> order;
        QHash<QString, std::list<std::pair<QString, BarcodeSymbol>>::iterator> byValue;
    };
    QHash<CodeKey, Symbols> m_codes;
    qsizetype m_limit;
};

// Why data cannot go into the code, in German; empty when it can.
QString barcodeProblem(const BarcodeObject &code, const QString &data);
