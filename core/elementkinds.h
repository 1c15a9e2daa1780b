// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What each element kind is, said once: its record in the label file (tag,
// fields in order, blank lines), its bounds, move and hit overlay, and the few
// rules in which kinds really differ. The reader, the writer, lbltool dump, the
// listing, the element operations and the undo snapshot iterate these; nothing
// else names a kind's fields one by one.

#include "labeldocument.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <type_traits>
#include <variant>

// One line of a record (or, for a list, one line per entry). The reader takes a
// value within lo..hi (for a list: at most hi entries) and then accepts() if
// given (for a list: of an entry's length), whose refusal is its own
// "Zeile %1: ... %2 ..."; otherwise the general "not allowed for name" message. Everything refused leaves the field alone.
template <class T> struct Field {
    const char *name;
    std::variant<QString T::*, float T::*, std::int16_t T::*, OleColor T::*, bool T::*, QStringList T::*> member;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool (*accepts)(double) = nullptr;
    const char *refusal = nullptr;
    bool path = false; // a file name: written against the folder the label is saved in

    // The name in lbltool's dump: a list, one "Line=" an entry in the file, in the plural there.
    QString dumpKey() const
    {
        const QString key = QString::fromLatin1(name);
        return std::holds_alternative<QStringList T::*>(member) ? key + QLatin1Char('s') : key;
    }
};

// Positional: one line per field in the schema's order (the records of the
// first version). Keyed: "Name=value" lines in that order, a list as one line
// per entry, ended by the blank lines; readers skip keys they do not know.
enum class RecordForm { Positional, Keyed };

// What most kinds share; a descriptor says only where its kind differs.
struct DescriptorDefaults {
    static constexpr RecordForm form = RecordForm::Positional;
    static constexpr bool hasOverlay = false;  // an invisible mouse target laid over it
    static constexpr bool behind = false;      // read to the back, drawn first by kind
    static constexpr bool loadsPicture = false; // kept only when its picture loads
    static constexpr bool dumpsExtent = false;  // the dump adds its measured Width and Height
    static constexpr bool listedWhenNone = true; // the listing's heading without any element
};

template <class T> struct ElementDescriptor;

template <> struct ElementDescriptor<TextObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindText;
    static constexpr const char *tag = "lbl_Text";
    static constexpr const char *dumpName = "texts";
    static constexpr int blankLines = 3;
    static constexpr bool dumpsExtent = true;
    static constexpr Field<TextObject> fields[] = {
        {"Kind", &TextObject::Kind},
        {"Left", &TextObject::Left},
        {"Top", &TextObject::Top},
        {"Caption", &TextObject::Caption},
        {"FontBold", &TextObject::FontBold},
        {"FontItalic", &TextObject::FontItalic},
        {"FontName", &TextObject::FontName},
        // The font system takes sizes up to 2000 points.
        {"FontSize", &TextObject::FontSize, -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), [](double v) { return v > 0 && v < 2000; },
         "Zeile %1: Die Schriftgröße %2 ist nicht zulässig."},
        {"FontStrikethru", &TextObject::FontStrikethru},
        {"FontUnderline", &TextObject::FontUnderline},
        {"ForeColor", &TextObject::ForeColor},
        {"Alignment", &TextObject::Alignment, 0, 2},
        {"AnchorX", &TextObject::AnchorX},
    };
    static QRectF bounds(const TextObject &t);
    static void move(TextObject &t, QPointF topLeft);
    static QPointF origin(const TextObject &t) { return {t.Left, t.Top}; }
    // A text read without a caption is dropped; one kept is placed by its anchor.
    static bool settle(TextObject &t);
};

template <> struct ElementDescriptor<PictureObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindPicture;
    static constexpr const char *tag = "lbl_Bild";
    static constexpr const char *dumpName = "pictures";
    static constexpr int blankLines = 5;
    // Also: earlier failures are forgotten when its own fields read well.
    static constexpr bool loadsPicture = true;
    static constexpr Field<PictureObject> fields[] = {
        {"FileName", &PictureObject::FileName, -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), nullptr, nullptr, true},
        {"Left", &PictureObject::Left},
        {"Top", &PictureObject::Top},
        {"Stretch", &PictureObject::Stretch},
        {"Width", &PictureObject::Width, 0},
        {"Height", &PictureObject::Height, 0},
    };
    static QRectF bounds(const PictureObject &p) { return {p.Left, p.Top, p.Width, p.Height}; }
    static void move(PictureObject &p, QPointF topLeft);
    static QPointF origin(const PictureObject &p) { return {p.Left, p.Top}; }
    static bool settle(PictureObject &) { return true; }
};

template <> struct ElementDescriptor<LineObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindLine;
    static constexpr const char *tag = "lbl_Line";
    static constexpr const char *dumpName = "lines";
    static constexpr int blankLines = 5;
    static constexpr bool hasOverlay = true;
    static constexpr Field<LineObject> fields[] = {
        {"Vertical", &LineObject::Vertical},
        {"X1", &LineObject::X1},
        {"X2", &LineObject::X2},
        {"Y1", &LineObject::Y1},
        {"Y2", &LineObject::Y2},
        {"BorderStyle", &LineObject::BorderStyle, 1, 5},
        {"BorderColor", &LineObject::BorderColor},
    };
    static QRectF bounds(const LineObject &l) { return QRectF(QPointF(l.X1, l.Y1), QPointF(l.X2, l.Y2)); }
    static void move(LineObject &l, QPointF topLeft);
    static QPointF origin(const LineObject &l) { return {l.X1, l.Y1}; }
    static bool settle(LineObject &) { return true; }
    static HitOverlay overlay(const LineObject &l) { return HitOverlay::forLine(l); }
};

template <> struct ElementDescriptor<FrameObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindFrame;
    static constexpr const char *tag = "lbl_Rahm";
    static constexpr const char *dumpName = "frames";
    static constexpr int blankLines = 4;
    static constexpr bool hasOverlay = true;
    static constexpr bool behind = true; // frames go to the back
    // Shapes other than 0 and 2 draw nothing but are kept, so the file is written back as it came.
    static constexpr Field<FrameObject> fields[] = {
        {"Left", &FrameObject::Left},
        {"Top", &FrameObject::Top},
        {"Width", &FrameObject::Width, 0},
        {"Height", &FrameObject::Height, 0},
        {"BorderWidth", &FrameObject::BorderWidth, 1, 30},
        {"Shape", &FrameObject::Shape},
        {"BorderColor", &FrameObject::BorderColor},
        {"FillColor", &FrameObject::FillColor},
    };
    static QRectF bounds(const FrameObject &f) { return {f.Left, f.Top, f.Width, f.Height}; }
    static void move(FrameObject &f, QPointF topLeft);
    static QPointF origin(const FrameObject &f) { return {f.Left, f.Top}; }
    static bool settle(FrameObject &) { return true; }
    static HitOverlay overlay(const FrameObject &f) { return HitOverlay::forFrame(f); }
};

bool isKnownBarcodeSymbology(double symbology);

template <> struct ElementDescriptor<BarcodeObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindBarcode;
    static constexpr const char *tag = "lbl_Code";
    static constexpr const char *dumpName = "codes";
    static constexpr int blankLines = 4;
    // Only labels with codes have the section: older labels list as they always did.
    static constexpr bool listedWhenNone = false;
    static constexpr Field<BarcodeObject> fields[] = {
        {"Kind", &BarcodeObject::Kind},
        {"Left", &BarcodeObject::Left},
        {"Top", &BarcodeObject::Top},
        {"Width", &BarcodeObject::Width, 0},
        {"Height", &BarcodeObject::Height, 0},
        {"Caption", &BarcodeObject::Caption},
        // A number this build's zint does not know keeps the prototype's symbology.
        {"Symbology", &BarcodeObject::Symbology, -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), isKnownBarcodeSymbology, "Zeile %1: Die Symbologie %2 ist unbekannt."},
        {"ShowText", &BarcodeObject::ShowText},
        {"ForeColor", &BarcodeObject::ForeColor},
        {"Option", &BarcodeObject::Option, 0},
    };
    static QRectF bounds(const BarcodeObject &c) { return {c.Left, c.Top, c.Width, c.Height}; }
    static void move(BarcodeObject &c, QPointF topLeft);
    static QPointF origin(const BarcodeObject &c) { return {c.Left, c.Top}; }
    // An empty code stays: it has a size of its own and shows what is missing.
    static bool settle(BarcodeObject &) { return true; }
};

template <> struct ElementDescriptor<TextBlockObject> : DescriptorDefaults {
    static constexpr ElementKind kind = KindBlock;
    static constexpr const char *tag = "lbl_Block";
    static constexpr const char *dumpName = "blocks";
    static constexpr int blankLines = 3;
    static constexpr RecordForm form = RecordForm::Keyed;
    static constexpr bool listedWhenNone = false;
    static constexpr Field<TextBlockObject> fields[] = {
        {"Left", &TextBlockObject::Left},
        {"Top", &TextBlockObject::Top},
        {"Width", &TextBlockObject::Width, 0},
        {"Height", &TextBlockObject::Height, 0},
        {"FontName", &TextBlockObject::FontName},
        {"FontSize", &TextBlockObject::FontSize, -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), [](double v) { return v > 0 && v < 2000; },
         "Zeile %1: Die Schriftgröße %2 ist nicht zulässig."},
        {"FontBold", &TextBlockObject::FontBold},
        {"FontItalic", &TextBlockObject::FontItalic},
        {"FontUnderline", &TextBlockObject::FontUnderline},
        {"ForeColor", &TextBlockObject::ForeColor},
        {"Alignment", &TextBlockObject::Alignment, 0, 2},
        {"VAlign", &TextBlockObject::VAlign, 0, 2},
        {"Wrap", &TextBlockObject::Wrap},
        {"Shrink", &TextBlockObject::Shrink},
        {"MinSize", &TextBlockObject::MinSize, -std::numeric_limits<double>::infinity(),
         std::numeric_limits<double>::infinity(), [](double v) { return v > 0 && v < 2000; },
         "Zeile %1: Die Mindestgröße %2 ist nicht zulässig."},
        // Lines closer than a tenth would lie on each other; ten times apart is no block.
        {"LineSpacing", &TextBlockObject::LineSpacing, 0.1, 10},
        {"StartNumber", &TextBlockObject::StartNumber},
        {"Line", &TextBlockObject::Lines, 0, kMaxBlockLines,
         [](double length) { return length <= kMaxBlockLineLength; },
         "Zeile %1: Eine Zeile von %2 Zeichen ist länger, als ein Textblock sie nimmt."},
    };
    static QRectF bounds(const TextBlockObject &b) { return {b.Left, b.Top, b.Width, b.Height}; }
    static void move(TextBlockObject &b, QPointF topLeft);
    static QPointF origin(const TextBlockObject &b) { return {b.Left, b.Top}; }
    // A block without lines stays: its box is on the label and filled in later.
    static bool settle(TextBlockObject &) { return true; }
};

// Calls f(std::type_identity<T>{}) for every kind with a table, in file order.
template <class F> void forEachElementType(F &&f)
{
    [&]<class... T>(std::tuple<T...> *) { (f(std::type_identity<T>{}), ...); }(static_cast<ElementTypes *>(nullptr));
}

// Calls f(std::type_identity<T>{}) for the kind's type; false for a kind without a table.
template <class F> bool visitKind(ElementKind kind, F &&f)
{
    bool found = false;
    forEachElementType([&]<class T>(std::type_identity<T> t) {
        if (!found && ElementDescriptor<T>::kind == kind) {
            found = true;
            f(t);
        }
    });
    return found;
}

template <class T>
void LabelDocument::modify(int index, const std::function<void(T &)> &change)
{
    auto &table = std::get<KindTable<T>>(m_tables).elements;
    const auto it = table.find(index);
    if (it == table.end())
        return;
    // Change a copy: the change may read the tables, which the write would detach.
    T value = *it;
    change(value);
    table[index] = value;
    if constexpr (ElementDescriptor<T>::hasOverlay) {
        // The prototypes have no overlay.
        if (index > 0)
            std::get<KindTable<T>>(m_tables).overlays[index] = ElementDescriptor<T>::overlay(table[index]);
    }
    emit elementChanged(ElementDescriptor<T>::kind, index);
}

template <class T> int LabelDocument::add(const T &element)
{
    using D = ElementDescriptor<T>;
    auto &t = std::get<KindTable<T>>(m_tables);
    const int idx = t.elements.isEmpty() ? 1 : std::max(0, t.elements.lastKey()) + 1;
    t.elements.insert(idx, element);
    if constexpr (D::hasOverlay)
        t.overlays.insert(idx, D::overlay(element));
    m_stacking.append({D::kind, idx});
    countUp();
    emit elementAdded(D::kind, idx);
    return idx;
}

// The kinds that have tables, in file order.
inline constexpr auto kTableKinds = []<class... T>(std::tuple<T...> *) {
    return std::array<ElementKind, sizeof...(T)>{ElementDescriptor<T>::kind...};
}(static_cast<ElementTypes *>(nullptr));

// Whether elements of the kind carry a hit overlay.
inline bool hasOverlay(ElementKind kind)
{
    bool has = false;
    visitKind(kind, [&]<class T>(std::type_identity<T>) { has = ElementDescriptor<T>::hasOverlay; });
    return has;
}
