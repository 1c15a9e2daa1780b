// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelwalk.h"

#include "barcodeencoder.h"
#include "blockdraw.h"
#include "drawingsurface.h"
#include "elementdraw.h"
#include "labelrender.h"
#include "placeholders.h"

#include <algorithm>

namespace {

// Draws a label's elements one by one on a surface, leaving what differs between screen and print
// to the callbacks in WalkOptions. drawLabelAsShown chooses the order and passes references to
// element(), which looks up the object and reaches the draw overload for its type. An overload
// checks the printable area, fetches its content from a callback or the document, and calls the
// drawing primitives. Its true result puts the reference on the drawn list, which is used for
// marks after the walk. codeDataAsShown supplies a code's data when no callback does, and
// codeProblemAsShown tests that same data without drawing.
class Walk {
public:
    // Options, document and surface are held by reference and must outlive the walk. A caller's
    // encoder is shared between walks; without one, this walk uses its own.
    Walk(const LabelDocument &doc, DrawingSurface &s, const WalkOptions &o)
        : doc(doc), s(s), o(o), encoder(o.encoder ? *o.encoder : ownEncoder)
    {
    }

    void element(ElementRef ref)
    {
        if (o.skip && o.skip(ref))
            return;
        bool drawn = false;
        if (ref.kind == KindBackground) {
            drawn = draw(ref, doc.img_BPic);
        } else {
            // Turns the kind known at run time into a type, so that overload resolution picks the
            // right draw(). An index missing from the table draws nothing and leaves the result
            // false.
            visitKind(ref.kind, [&]<class T>(std::type_identity<T>) {
                // A copy: a text's caption or a code's data may change the document
                // (an asked text keeps its answer).
                const QMap<int, T> &table = doc.table<T>();
                if (table.contains(ref.index))
                    drawn = draw(ref, table.value(ref.index));
            });
        }
        if (drawn)
            this->drawn.append(ref);
    }

    QList<ElementRef> drawn;

private:
    bool outside(double x, double y) const
    {
        // Just the starting corner is tested: with a 210 mm wide area, an element at 209.9 is
        // drawn even if it runs over, one at 210 is not. Without an area nothing is outside.
        return o.area && (x >= o.area->width() || y >= o.area->height());
    }

    // The draw call of each kind.
    bool draw(ElementRef ref, const PictureObject &p)
    {
        if (outside(o.X + p.Left, o.Y + p.Top))
            return false;
        // A picture beyond the area has already returned, so it is not reported as failed.
        if (!drawPictureElement(s, p, o.X, o.Y)) {
            if (o.pictureFailed)
                o.pictureFailed(ref, p);
            return false;
        }
        return true;
    }

    bool draw(ElementRef, const FrameObject &f)
    {
        if (outside(o.X + f.Left, o.Y + f.Top))
            return false;
        // Without conversion the stored border width is taken directly as device pixels, at least
        // 1.
        const int width = o.convertBorderWidth ? frameDrawWidth(f, s.TwipsPerPixelX()) : std::max<int>(1, f.BorderWidth);
        drawFrameElement(s, f, o.X, o.Y, width);
        return true;
    }

    bool draw(ElementRef ref, const TextObject &t)
    {
        const int index = ref.index;
        applyTextFont(s, t);
        // The string is fetched before the area check, which needs its height. An asked text is
        // therefore asked even if it then turns out not to fit.
        const QString str = o.caption ? o.caption(index, t) : t.Caption;
        const double top = o.Y + t.Top;
        double x = o.X + t.Left;
        if (o.placeTextsAtAnchor) {
            // With the anchor at 50 and a text 12 wide, alignment 1 starts at 38 and alignment 2
            // at 44, so the text ends at or is centred on the anchor. Other alignments keep Left.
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

    bool draw(ElementRef, const LineObject &l)
    {
        if (outside(o.X + l.X1, o.Y + l.Y1))
            return false;
        drawLineElement(s, l, o.X, o.Y);
        return true;
    }

    bool draw(ElementRef ref, const BarcodeObject &c)
    {
        // Unlike for texts, this comes before the data is fetched, so a code outside the area asks
        // for no input.
        if (outside(o.X + c.Left, o.Y + c.Top))
            return false;
        // The text entry with index 0 lends its font to the text of codes.
        const auto prototype = doc.lbl_Text.constFind(0);
        const QString font = prototype != doc.lbl_Text.constEnd() ? prototype->FontName : QStringLiteral("Arial");
        QString data;
        if (o.codeData) {
            data = o.codeData(ref.index, c);
        } else if (const std::optional<QString> shown = codeDataAsShown(c)) {
            data = *shown;
        } else {
            // Reached when the data depends on a job: a sample that encodes is drawn and marked,
            // otherwise the placeholder appears. Both count as drawn.
            const QString sample = o.sampleCodeData ? o.sampleCodeData(ref.index, c) : QString();
            const BarcodeSymbol *sym = sample.isEmpty() ? nullptr : &encoder.encode(c, sample);
            if (sym && sym->ok()) {
                drawBarcodeElement(s, c, *sym, o.X, o.Y, font, o.snapCodesToPixels, o.codeGridMm);
                drawBarcodeSampleMark(s, c, o.X, o.Y);
            } else {
                drawBarcodePlaceholder(s, c, o.X, o.Y, font);
            }
            return true;
        }
        const BarcodeSymbol &sym = encoder.encode(c, data);
        if (!sym.ok()) {
            // The failure is reported whether or not a cross follows; without the cross the code
            // does not count as drawn.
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

    bool draw(ElementRef ref, const TextBlockObject &b)
    {
        if (outside(o.X + b.Left, o.Y + b.Top))
            return false;
        const QStringList lines = o.blockLines ? o.blockLines(ref.index, b) : b.Lines;
        // Measured on the target surface, so where lines break or are cut can differ between
        // surfaces.
        const TextBlockLayout layout = layoutTextBlockOn(s, b, lines);
        drawTextBlockElement(s, b, layout, o.X, o.Y);
        if (layout.cut() && o.blockCut)
            o.blockCut(ref, b);
        if (o.outlineBlocks)
            drawTextBlockFrame(s, b, o.X, o.Y, layout.cut());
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
        // Drawn first so that it lies beneath the other elements.
        if (!doc.img_BPic.FileName.isEmpty())
            walk.element(ElementRef::background());
        // The kinds that go to the back first, then the others in file order.
        for (const bool behind : {true, false})
            forEachElementType([&]<class T>(std::type_identity<T>) {
                // The whole set of kinds is run through twice, and this test lets a kind draw in
                // just one of the passes.
                if (ElementDescriptor<T>::behind == behind)
                    for (int i : doc.indices(ElementDescriptor<T>::kind))
                        walk.element({ElementDescriptor<T>::kind, i});
            });
    }
    // Marks wait until the walk is over, so no later element can paint over them.
    if (options.markElement)
        for (const ElementRef &ref : walk.drawn)
            options.markElement(s, ref);
}

std::optional<QString> codeDataAsShown(const BarcodeObject &code)
{
    switch (code.textKind()) {
    // Shown as label 1, which adds nothing: a caption of 100 stays 100.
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
    // An asked code shows its caption, the text offered as the default answer when printing.
    default: return code.Caption;
    }
}

QString codeProblemAsShown(const BarcodeObject &code)
{
    const std::optional<QString> data = codeDataAsShown(code);
    // Data that only a job can supply yields an empty result, the same as no problem.
    return data ? barcodeProblem(code, *data) : QString();
}
