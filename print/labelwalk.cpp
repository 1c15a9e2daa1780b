#include "labelwalk.h"

#include "barcodeencoder.h"
#include "drawingsurface.h"
#include "elementdraw.h"
#include "labelrender.h"
#include "placeholders.h"

#include <algorithm>

namespace {

class Walk {
public:
    Walk(const LabelDocument &doc, DrawingSurface &s, const WalkOptions &o)
        : doc(doc), s(s), o(o), encoder(o.encoder ? *o.encoder : ownEncoder)
    {
    }

    void element(ElementRef ref)
    {
        if (o.skip && o.skip(ref))
            return;
        bool drawn = false;
        switch (ref.kind) {
        case KindBackground: drawn = picture(ref, doc.img_BPic); break;
        case KindPicture:
            if (const auto it = doc.lbl_Bild.constFind(ref.index); it != doc.lbl_Bild.constEnd())
                drawn = picture(ref, *it);
            break;
        case KindFrame:
            if (const auto it = doc.lbl_Rahm.constFind(ref.index); it != doc.lbl_Rahm.constEnd())
                drawn = frame(*it);
            break;
        case KindText:
            // A copy: the caption may change the document (an asked text keeps its answer).
            if (doc.lbl_Text.contains(ref.index))
                drawn = text(ref.index, doc.lbl_Text.value(ref.index));
            break;
        case KindLine:
            if (const auto it = doc.lbl_Line.constFind(ref.index); it != doc.lbl_Line.constEnd())
                drawn = line(*it);
            break;
        case KindBarcode:
            // A copy, as for texts: the data may change the document.
            if (doc.lbl_Code.contains(ref.index))
                drawn = code(ref, doc.lbl_Code.value(ref.index));
            break;
        default:
            break;
        }
        if (drawn)
            this->drawn.append(ref);
    }

    QList<ElementRef> drawn;

private:
    bool outside(double x, double y) const
    {
        return o.area && (x >= o.area->width() || y >= o.area->height());
    }

    bool picture(ElementRef ref, const PictureObject &p)
    {
        if (outside(o.X + p.Left, o.Y + p.Top))
            return false;
        if (!drawPictureElement(s, p, o.X, o.Y)) {
            if (o.pictureFailed)
                o.pictureFailed(ref, p);
            return false;
        }
        return true;
    }

    bool frame(const FrameObject &f)
    {
        if (outside(o.X + f.Left, o.Y + f.Top))
            return false;
        const int width = o.convertBorderWidth ? frameDrawWidth(f, s.TwipsPerPixelX()) : std::max<int>(1, f.BorderWidth);
        drawFrameElement(s, f, o.X, o.Y, width);
        return true;
    }

    bool text(int index, const TextObject &t)
    {
        applyTextFont(s, t);
        const QString str = o.caption ? o.caption(index, t) : t.Caption;
        const double top = o.Y + t.Top;
        double x = o.X + t.Left;
        if (o.placeTextsAtAnchor) {
            if (t.Alignment == 1)
                x = o.X + t.AnchorX - s.TextWidth(str);
            else if (t.Alignment == 2)
                x = o.X + t.AnchorX - s.TextWidth(str) / 2.0;
        }
        // A text may start left of the area and run over its right edge, but not below it.
        if (o.area && (top + s.TextHeight(str) > o.area->height() || x >= o.area->width()))
            return false;
        s.CurrentX = x;
        s.CurrentY = top;
        s.Print(str, false);
        return true;
    }

    bool line(const LineObject &l)
    {
        if (outside(o.X + l.X1, o.Y + l.Y1))
            return false;
        drawLineElement(s, l, o.X, o.Y);
        return true;
    }

    bool code(ElementRef ref, const BarcodeObject &c)
    {
        if (outside(o.X + c.Left, o.Y + c.Top))
            return false;
        const auto prototype = doc.lbl_Text.constFind(0);
        const QString font = prototype != doc.lbl_Text.constEnd() ? prototype->FontName : QStringLiteral("Arial");
        QString data;
        if (o.codeData) {
            data = o.codeData(ref.index, c);
        } else if (const std::optional<QString> shown = codeDataAsShown(c)) {
            data = *shown;
        } else {
            drawBarcodePlaceholder(s, c, o.X, o.Y, font);
            return true;
        }
        const BarcodeSymbol &sym = encoder.encode(c, data);
        if (!sym.ok()) {
            if (o.codeFailed)
                o.codeFailed(ref, c, data, sym.error);
            if (!o.crossInvalidCodes)
                return false;
            drawBarcodeCross(s, c, o.X, o.Y);
            return true;
        }
        drawBarcodeElement(s, c, sym, o.X, o.Y, font, o.snapCodesToPixels, o.codeGridMm);
        return true;
    }

    const LabelDocument &doc;
    DrawingSurface &s;
    const WalkOptions &o;
    BarcodeEncoder ownEncoder;
    BarcodeEncoder &encoder;
};

} // namespace

void drawLabelAsShown(const LabelDocument &doc, DrawingSurface &s, const WalkOptions &options)
{
    Walk walk(doc, s, options);
    if (options.order == WalkOptions::Order::Stacking) {
        doc.forEachInStackingOrder([&](ElementRef ref) { walk.element(ref); });
    } else {
        if (!doc.img_BPic.FileName.isEmpty())
            walk.element(ElementRef::background());
        for (ElementKind kind : {KindFrame, KindText, KindPicture, KindLine, KindBarcode})
            for (int i : doc.indices(kind))
                walk.element({kind, i});
    }
    if (options.markElement)
        for (const ElementRef &ref : walk.drawn)
            options.markElement(s, ref);
}

std::optional<QString> codeDataAsShown(const BarcodeObject &code)
{
    switch (code.textKind()) {
    case TextNumber: return runningNumberText(code.Caption, 1);
    case TextDate: return printDateText();
    case TextDatabase: return std::nullopt;
    case TextTemplate: {
        // Fields and answers come with a job; without them the code has no data yet.
        const placeholders::Line line = placeholders::parse(code.Caption);
        for (const placeholders::Piece &p : line.pieces)
            if (p.kind == placeholders::Piece::Field || p.kind == placeholders::Piece::Ask)
                return std::nullopt;
        return placeholders::fill(line, {});
    }
    default: return code.Caption;
    }
}

QString codeProblemAsShown(const BarcodeObject &code)
{
    const std::optional<QString> data = codeDataAsShown(code);
    return data ? barcodeProblem(code, *data) : QString();
}
