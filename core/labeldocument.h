// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one label a program holds: sheet geometry, four element tables keyed by
// index (index 0 = prototype), background picture, database link, counters.
// Plain data; views observe it through the signals.

#include "labelpicture.h"
#include "textblock.h"
#include "paper.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

// Element kinds as passed around the program; -1 where a current element means none.
// The background picture is no element of the tables: it only ever appears as the
// kind of an ElementRef (a selected or edited background), never in the file.
// Barcodes came later than the background, hence their code after it; the file
// tags them by their record, never by this number.
enum ElementKind : int {
    KindNone = -1,
    KindText = 0,
    KindPicture = 1,
    KindLine = 2,
    KindFrame = 3,
    KindBackground = 4,
    KindBarcode = 5,
    KindBlock = 6,
};

enum TextKind : int { TextPlain = 0, TextNumber = 1, TextDate = 2, TextVariable = 3, TextDatabase = 4,
                      TextTemplate = 5 /* codes only: data with placeholders */ };

// Colours are &H00BBGGRR, red in the lowest byte.
using OleColor = std::int32_t;
constexpr OleColor ColorBlack = 0;
constexpr OleColor ColorWhite = 0xFFFFFF;

struct SheetFormat {
    float BTop = 0, BBottom = 0, BLeft = 0, BRight = 0;
    std::int16_t LabelsX = 0, LabelsY = 0;
    float DifX = 0, DifY = 0;
    float LabelWidth = 10, LabelHeight = 10;
    std::int16_t PaperMode = 0;
    float PaperWidth = 210, PaperHeight = 297; // as the sheet lies
    SheetPaper Paper;                          // upright; A4 unless the label says otherwise

    // PaperWidth/PaperHeight always follow the paper and the mode: 1 landscape,
    // anything else portrait.
    void setPaperMode(int mode);
    void setPaper(const SheetPaper &paper);
    // LabelWidth/LabelHeight from the paper, margins, counts and gaps.
    void deriveLabelSize();
    // A roll: the page is one label of this size with the margins around it.
    void setRollLabel(float width, float height);
    bool operator==(const SheetFormat &) const = default;
};

struct TextObject {
    QString Kind = QStringLiteral("0"); // stored as given: "0" or " 1" etc.
    float Left = 0, Top = 0;
    QString Caption;
    QString FontName = QStringLiteral("Arial");
    float FontSize = 10;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false;
    OleColor ForeColor = ColorBlack;
    std::int16_t Alignment = 0; // 0 left, 1 right, 2 centred
    float AnchorX = 0;

    int textKind() const; // numeric value of Kind
    // Left from AnchorX, Alignment and the screen width of the caption.
    void placeAtAnchor();
    // The x the alignment refers to at the current Left: left edge, right edge, centre.
    float anchorAtLeft() const;
    bool operator==(const TextObject &) const = default;
};

struct PictureObject {
    QString FileName;
    float Left = 0, Top = 0;
    bool Stretch = false;
    float Width = 0, Height = 0;
    LabelPicture picture; // decoded data, never stored in the file

    bool operator==(const PictureObject &o) const {
        return FileName == o.FileName && Left == o.Left && Top == o.Top && Stretch == o.Stretch
            && Width == o.Width && Height == o.Height;
    }
};

using BackgroundPicture = PictureObject;

struct LineObject {
    QString Vertical = QStringLiteral("0"); // stored as given; numeric 0 horizontal
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int16_t BorderStyle = 1;
    OleColor BorderColor = ColorBlack;

    bool isVertical() const;
    float length() const { return isVertical() ? Y2 - Y1 : X2 - X1; }
    bool operator==(const LineObject &) const = default;
};

struct FrameObject {
    float Left = 0, Top = 0, Width = 20, Height = 10;
    std::int16_t BorderWidth = 1;
    std::int16_t Shape = 0; // 0 rectangle, 2 ellipse
    OleColor BorderColor = ColorBlack;
    OleColor FillColor = ColorWhite;

    bool isFilled() const { return FillColor != ColorWhite; }
    bool operator==(const FrameObject &) const = default;
};

// A barcode or 2D code. Its data is one of the text kinds, read as a text's
// Kind is read; Caption is the data, the start number or the field name.
struct BarcodeObject {
    QString Kind = QStringLiteral("0"); // stored as given, as a text's
    float Left = 0, Top = 0, Width = 40, Height = 15;
    QString Caption;
    std::int16_t Symbology = 20; // zint's number; 20 is Code 128
    bool ShowText = true;        // the human-readable line below the bars
    OleColor ForeColor = ColorBlack;
    std::int16_t Option = 0;     // 0 the symbology's default; else check digit or error-correction level

    int textKind() const; // numeric value of Kind
    bool operator==(const BarcodeObject &) const = default;
};

// Invisible mouse target over a line or the top edge of a frame (mm).
struct HitOverlay {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const HitOverlay &) const = default;
    static HitOverlay forLine(const LineObject &l);
    static HitOverlay forFrame(const FrameObject &f);
};

// The kinds that have tables, in the order the file lists them; each has its
// ElementDescriptor (elementkinds.h).
using ElementTypes = std::tuple<TextObject, PictureObject, LineObject, FrameObject, BarcodeObject, TextBlockObject>;

// One kind's elements by index (0 the prototype) and, for kinds that have them,
// the overlays by the same index.
template <class T> struct KindTable {
    QMap<int, T> elements;
    QMap<int, HitOverlay> overlays;
    bool operator==(const KindTable &) const = default;
};

template <class Tuple> struct TablesOf;
template <class... T> struct TablesOf<std::tuple<T...>> {
    using type = std::tuple<KindTable<T>...>;
};
using ElementTables = TablesOf<ElementTypes>::type;

struct DatabaseLink {
    QString DbType, DbName, DbTable;
    bool operator==(const DatabaseLink &) const = default;
};

// The print dialog's choices for a linked label: which records ("1-20; 25; 30-",
// empty for all) and the field that gives labels per record (empty: one each).
// Saved with the label in its "lbl_Print" record.
struct PrintChoice {
    QString Records, CopiesField;
    bool isEmpty() const { return Records.isEmpty() && CopiesField.isEmpty(); }
    bool operator==(const PrintChoice &) const = default;
};

// Names one element of the document, the background picture, or nothing.
struct ElementRef {
    ElementKind kind = KindNone;
    int index = 0;
    static ElementRef background() { return {KindBackground, 0}; }
    bool isBackground() const { return kind == KindBackground; }
    bool isNone() const { return kind == KindNone; }
    bool operator==(const ElementRef &) const = default;
};
size_t qHash(const ElementRef &ref, size_t seed = 0) noexcept;

// Everything a user edit can change: tables with their prototypes, overlays,
// background, link with its lists, the print choice, the count and the stacking order.
struct DocumentState {
    SheetFormat sheet;
    ElementTables tables;
    BackgroundPicture background;
    DatabaseLink link;
    PrintChoice printChoice;
    bool linkComplete = false;
    QStringList tableNames, fieldNames;
    std::int16_t objectCount = 0;
    QList<ElementRef> stacking;
    template <class T> const QMap<int, T> &table() const { return std::get<KindTable<T>>(tables).elements; }
    bool operator==(const DocumentState &) const = default;
};

class LabelDocument : public QObject {
    Q_OBJECT
    ElementTables m_tables;
    std::int16_t m_objectCount = 0;
    BackgroundPicture m_background;

public:
    explicit LabelDocument(QObject *parent = nullptr);

    SheetFormat sheet;
    // A kind's elements; index 0 of each is the prototype.
    template <class T> const QMap<int, T> &table() const { return std::get<KindTable<T>>(m_tables).elements; }
    // The hit overlays of a kind that has them, by the elements' indices.
    template <class T> const QMap<int, HitOverlay> &overlays() const { return std::get<KindTable<T>>(m_tables).overlays; }
    // The element tables under their old names, read only: every change goes
    // through the edit operations below, which lay overlays and tell the views.
    const QMap<int, TextObject> &lbl_Text = std::get<KindTable<TextObject>>(m_tables).elements;
    const QMap<int, PictureObject> &lbl_Bild = std::get<KindTable<PictureObject>>(m_tables).elements;
    const QMap<int, LineObject> &lbl_Line = std::get<KindTable<LineObject>>(m_tables).elements;
    const QMap<int, FrameObject> &lbl_Rahm = std::get<KindTable<FrameObject>>(m_tables).elements;
    const QMap<int, BarcodeObject> &lbl_Code = std::get<KindTable<BarcodeObject>>(m_tables).elements;
    const QMap<int, HitOverlay> &lbl_Invis = std::get<KindTable<LineObject>>(m_tables).overlays;  // over lines
    const QMap<int, HitOverlay> &lbl_InvisR = std::get<KindTable<FrameObject>>(m_tables).overlays; // over frames
    // The background picture, read only: modifyBackground, addBackground, remove and ClearLabel change it.
    const BackgroundPicture &img_BPic = m_background;
    DatabaseLink link;
    bool LinkComplete = false;
    QStringList TableNames{QString()};
    QStringList FieldNames{QString()};
    // The objects the label counts, read only: kept by NewElement, add, copy,
    // remove and deleteObject, set to 0 by ClearLabel and restored with a state.
    const std::int16_t &ObjectCount = m_objectCount;

    // Folder of the label file last read or written; relative paths in the file
    // (picture names, database names) are taken against it. A name that is not
    // there as written is looked for as Windows would: backslashes as separators,
    // below this folder, then by its file name alone here, in any letter case.
    QString baseFolder;
    QString resolvePath(const QString &stored) const;
    // The label file last read; print messages name it. Empty for a new label.
    QString filePath;
    // What an imported file (gLabels) did not bring over as it was; empty for our own files.
    QStringList importReport;
    bool importLeftOut = false; // ... and some of it is missing, not only changed

    void ClearLabel();
    // A copy of the kind's prototype at the next free index, in front; for a line or
    // frame with its overlay; counted. -> new index, 0 when the kind has no table.
    int NewElement(ElementKind kind);
    // An element with these fields at the next free index, in front, with its
    // overlay; counted. -> the new index.
    template <class T> int add(const T &element);
    // The background picture as read from a file that names one: set and counted.
    void addBackground(const BackgroundPicture &background);
    // After a file was read: the views lay the background behind everything again.
    void loadFinished();
    void ApplyAnchor(int textIndex);
    void CheckDbLink();

    QList<int> indices(ElementKind kind) const; // ascending, prototype excluded
    int elementCount(ElementKind kind) const { return indices(kind).size(); }

    // --- Operations on any element, the background picture included (mm) ---

    // An element with index 1 or higher, or the background when it has a file.
    bool contains(ElementRef ref) const;
    // Text: Left, Top and its extent; picture, frame, barcode, background: Left, Top,
    // Width, Height; line: from (X1, Y1) to (X2, Y2). Empty for what is not there.
    QRectF bounds(ElementRef ref) const;
    // The hit overlay of an element whose kind has them, if it has one.
    std::optional<HitOverlay> overlay(ElementRef ref) const;
    // Puts the top-left of bounds() at topLeft, keeping the size. A text takes its
    // anchor from its new Left by its alignment; a line or frame gets its overlay laid.
    void moveTo(ElementRef ref, QPointF topLeft);
    // Takes the element out with its overlay, or clears the background picture as
    // ClearLabel does. ObjectCount goes down by one. False when it was not there.
    bool remove(ElementRef ref);
    // A new element of the same kind (a picture for the background) at the next
    // free index with the same fields, in front; ObjectCount goes up by one.
    // The none ref when there was nothing to copy.
    ElementRef copy(ElementRef ref);
    // The user's "delete this object": as remove, and an empty background
    // picture counts as deleted all the same.
    void deleteObject(ElementRef ref);
    // Back to front: the background first when it has a file, then the stacking order.
    void forEachInStackingOrder(const std::function<void(ElementRef)> &fn) const;

    // --- Mutators: change fields, lay overlays, tell the views ---
    // Index 0 changes the kind's prototype. Unknown indices are ignored.
    template <class T> void modify(int index, const std::function<void(T &)> &change);
    void modifyBackground(const std::function<void(BackgroundPicture &)> &change);
    void modifySheet(const std::function<void(SheetFormat &)> &change);
    // Changes the link's three fields, then CheckDbLink (which tells the views).
    void modifyLink(const std::function<void(DatabaseLink &)> &change);
    // The print dialog's choice of records, saved with the label.
    const PrintChoice &printChoice() const { return m_printChoice; }
    void setPrintChoice(const PrintChoice &choice);
    // The name lists as the database gave them.
    void setTableNames(const QStringList &names);
    void setFieldNames(const QStringList &names);
    // A new line or frame carries a stand-in overlay until it is first dropped;
    // any later change lays the overlay by the table again.
    void setProvisionalOverlay(ElementRef ref, const HitOverlay &overlay);

    // Stacking order of texts, pictures, lines, frames and barcodes, back to front.
    // The background is always behind all of them.
    const QList<ElementRef> &stacking() const { return m_stacking; }
    void bringToFront(ElementRef ref);
    void sendToBack(ElementRef ref);
    // As sendToBack of each in turn (the last backmost), in one pass.
    void sendToBack(const QList<ElementRef> &refs);

    // Width and height of a text in its font on the screen, mm.
    QSizeF textExtent(int textIndex) const;

    // The whole document for undo; setState emits what changed so views follow.
    DocumentState state() const;
    void setState(const DocumentState &s);

signals:
    void elementAdded(ElementKind kind, int index);
    void elementChanged(ElementKind kind, int index);
    void elementRemoved(ElementKind kind, int index);
    void stackingChanged();
    void backgroundChanged();
    void sheetChanged();
    void linkChanged();
    void printChoiceChanged();
    void cleared();

private:
    void erase(ElementRef ref); // element and overlay, no count

    void countUp();
    void countDown();

    QList<ElementRef> m_stacking;
    PrintChoice m_printChoice;
};

// The kinds' descriptors and the templates over them.
#include "elementkinds.h"
