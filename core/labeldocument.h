#pragma once
// The one label a program holds: sheet geometry, four element tables keyed by
// index (index 0 = prototype), background picture, database link, counters.
// Plain data; views observe it through the signals.

#include "labelpicture.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

// Element kinds as passed around the program; -1 where a current element means none.
enum ElementKind : int { KindNone = -1, KindText = 0, KindPicture = 1, KindLine = 2, KindFrame = 3 };

enum TextKind : int { TextPlain = 0, TextNumber = 1, TextDate = 2, TextVariable = 3, TextDatabase = 4 };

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
    std::int16_t PaperWidth = 210, PaperHeight = 297;

    // PaperWidth/PaperHeight always follow the mode: 1 landscape, anything else portrait.
    void setPaperMode(int mode);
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

// Invisible mouse target over a line or the top edge of a frame (mm).
struct HitOverlay {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const HitOverlay &) const = default;
    static HitOverlay forLine(const LineObject &l);
    static HitOverlay forFrame(const FrameObject &f);
};

struct DatabaseLink {
    QString DbType, DbName, DbTable;
    bool operator==(const DatabaseLink &) const = default;
};

struct ElementRef {
    int kind = KindNone;
    int index = 0;
    bool operator==(const ElementRef &) const = default;
};

class LabelDocument : public QObject {
    Q_OBJECT
public:
    explicit LabelDocument(QObject *parent = nullptr);

    SheetFormat sheet;
    // Element tables; index 0 of each is the prototype.
    QMap<int, TextObject> lbl_Text;
    QMap<int, PictureObject> lbl_Bild;
    QMap<int, LineObject> lbl_Line;
    QMap<int, FrameObject> lbl_Rahm;
    QMap<int, HitOverlay> lbl_Invis;  // over lines
    QMap<int, HitOverlay> lbl_InvisR; // over frames
    BackgroundPicture img_BPic;
    DatabaseLink link;
    bool LinkComplete = false;
    QStringList TableNames{QString()};
    QStringList FieldNames{QString()};
    std::int16_t ObjectCount = 0;

    // Folder of the label file last read or written; relative paths in the file
    // (picture names, database names) are taken against it.
    QString baseFolder;
    QString resolvePath(const QString &stored) const;

    void ClearLabel();
    int NewElement(int kind); // -> new index, 0 when kind is unknown
    void ApplyAnchor(int textIndex);
    void CheckDbLink();

    // Removes an element and its overlay; ObjectCount is left to the caller.
    void removeElement(int kind, int index);
    bool hasElement(int kind, int index) const;
    QList<int> indices(int kind) const; // ascending, prototype excluded
    int elementCount(int kind) const { return indices(kind).size(); }

    // Lays the overlay of a line or frame again from its element.
    void layOverlay(int kind, int index);

    // Stacking order of texts, pictures, lines and frames, back to front.
    // The background is always behind all of them.
    const QList<ElementRef> &stacking() const { return m_stacking; }
    void bringToFront(int kind, int index);
    void sendToBack(int kind, int index);

    // Width and height of a text in its font on the screen, mm.
    QSizeF textExtent(int textIndex) const;

    // Tell the views that fields were changed in place.
    void notifyChanged(int kind, int index) { emit elementChanged(kind, index); }
    void notifyBackgroundChanged() { emit backgroundChanged(); }
    void notifySheetChanged() { emit sheetChanged(); }

signals:
    void elementAdded(int kind, int index);
    void elementChanged(int kind, int index);
    void elementRemoved(int kind, int index);
    void stackingChanged();
    void backgroundChanged();
    void sheetChanged();
    void linkChanged();
    void cleared();

private:
    QList<ElementRef> m_stacking;
};
