// SPDX-License-Identifier: GPL-2.0-or-later
#include "glabelsimport.h"

#include "labeldocument.h"
#include "labelpicture.h"
#include "outputfile.h"
#include "paper.h"
#include "sheetcatalogue.h"
#include "textblock.h"
#include "textmetrics.h"
#include "userprompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace {

using glabels::Object;

// gLabels keeps a text this far inside its box.
constexpr double kTextMarginMm = 3.0 * 25.4 / 72;

// Turns 0xRRGGBBAA into 0x00BBGGRR and drops the alpha byte. For example 0xFF800040 splits into r
// = FF, g = 80, b = 00 and comes back as 0x000080FF. Whoever cares about transparency must ask
// transparent() first, on the original value.
OleColor oleColor(std::uint32_t rgba)
{
    const std::uint32_t r = rgba >> 24 & 0xff, g = rgba >> 16 & 0xff, b = rgba >> 8 & 0xff;
    return OleColor(b << 16 | g << 8 | r);
}
// Alpha 0 alone counts as transparent. A half-transparent colour such as 0xFF000080 is drawn in
// full strength, since oleColor() ignores alpha.
bool transparent(std::uint32_t rgba) { return (rgba & 0xff) == 0; }

// A paper size in mm under the id a template may name. sheet() needs it because a file may give
// the id and leave its sizes at 0.
struct Paper {
    const char *id;
    double width, height;
};
// Portrait sizes, with ids matched regardless of case. An id not listed here, such as "Other",
// leaves the sizes from the file in force.
constexpr Paper kPapers[] = {{"A4", 210, 297},       {"A5", 148, 210},       {"A6", 105, 148},
                             {"US-Letter", 215.9, 279.4}, {"US-Legal", 215.9, 355.6}, {"A3", 297, 420}};

// Makes a text fit for one line of the report: simplified() turns line breaks and runs of blanks
// into single spaces. A text of 41 characters or more is cut to 39 plus an ellipsis, so 40 is the
// most that appears between the quotes.
QString quoted(const QString &s)
{
    QString t = s.simplified();
    if (t.size() > 40)
        t = t.left(39) + QChar(0x2026);
    return QStringLiteral("„%1“").arg(t);
}

// Joins the pieces of one line. With placeholders a field becomes {name} and literal braces are
// doubled, so the two stay distinguishable: the text "a{b" followed by the field Id gives
// "a{{b{Id}". Without placeholders the pieces are joined raw, which suits fixed captions and the
// test for empty lines.
QString lineText(const glabels::TextLine &line, bool placeholders)
{
    QString out;
    for (const glabels::TextPiece &p : line) {
        if (p.field)
            out += placeholders ? QLatin1Char('{') + p.text + QLatin1Char('}') : p.text;
        else if (placeholders) {
            QString t = p.text;
            t.replace(QLatin1String("{"), QLatin1String("{{")).replace(QLatin1String("}"), QLatin1String("}}"));
            out += t;
        } else
            out += p.text;
    }
    return out;
}

// Carries one parsed file over into one LabelDocument. sheet() comes first and must succeed before
// the rest is called; objects() and link() then add content and collect notes, and report() comes
// last because it hands over the notes gathered up to that point. An instance is meant for a
// single import, as notes, the left-out flag and the picture budget are not reset.
class Importer {
public:
    Importer(const glabels::Document &gl, const QString &path, LabelDocument &doc, UserPrompts &prompts)
        : gl(gl), path(path), doc(doc), prompts(prompts), folder(QFileInfo(path).absolutePath())
    {
    }

    // Works out the sheet from the file's own geometry or, failing that, from the catalogue. Each
    // refusal returns false with a German reason in *why, which must not be null, and happens
    // before the document is touched.
    bool sheet(QString *why)
    {
        const glabels::Template &t = gl.tmpl;
        // An empty shape passes, since a template given only by brand and part need not state one;
        // the catalogue lookup below then decides.
        if (!t.shape.isEmpty() && t.shape != QLatin1String("rectangle")) {
            *why = QStringLiteral("Die Vorlage %1 %2 hat %3 Etiketten; übernommen werden nur rechteckige.")
                       .arg(t.brand, t.part,
                            t.shape == QLatin1String("cd")      ? QStringLiteral("CD-")
                            : t.shape == QLatin1String("round") ? QStringLiteral("runde")
                            : t.shape == QLatin1String("ellipse") ? QStringLiteral("ovale")
                                                                  : t.shape);
            return false;
        }
        SheetProduct p;
        p.brand = t.brand;
        p.part = t.part;
        // The file's geometry is used only when it is complete: label width, label height and at
        // least one layout. If one of these is absent, the lookup by name takes over.
        if (t.width > 0 && t.height > 0 && !t.layouts.isEmpty()) {
            const glabels::Layout &l = t.layouts.first();
            p.width = t.width;
            p.height = t.height;
            // Counts below 1 are raised to 1, so the number of gaps, across - 1 and down - 1, does
            // not go negative in the margin sums below.
            p.across = std::max(1, l.nx);
            p.down = std::max(1, l.ny);
            p.left = l.x0;
            p.top = l.y0;
            p.pitchX = l.dx;
            p.pitchY = l.dy;
            p.paper = t.paperId;
            p.paperWidth = t.paperWidth;
            p.paperHeight = t.paperHeight;
            // A known id overrides the sizes written in the file; otherwise the file's values,
            // possibly 0, stay as they are.
            for (const Paper &k : kPapers)
                if (t.paperId.compare(QLatin1String(k.id), Qt::CaseInsensitive) == 0) {
                    p.paperWidth = k.width;
                    p.paperHeight = k.height;
                }
            if (t.layouts.size() > 1)
                note(QStringLiteral("Vorlage"),
                     QStringLiteral("hat %1 Anordnungen von Etiketten; nur die erste wurde übernommen.")
                         .arg(t.layouts.size()));
        } else {
            // A template named only by brand and part: the catalogue knows its geometry.
            const QList<SheetProduct> hits = findSheets(sheetCatalogue(), t.part);
            // The hits are narrowed to an exact match of brand and part, ignoring case, so a
            // search hit for a similar part or another maker's sheet is not taken by mistake.
            auto it = std::find_if(hits.begin(), hits.end(), [&](const SheetProduct &s) {
                return s.brand.compare(t.brand, Qt::CaseInsensitive) == 0
                    && s.part.compare(t.part, Qt::CaseInsensitive) == 0;
            });
            if (it == hits.end()) {
                *why = QStringLiteral("Die Vorlage %1 %2 ist weder in der Datei beschrieben noch im Katalog.")
                           .arg(t.brand, t.part);
                return false;
            }
            p = *it;
        }
        // Without a usable paper size, from either source, portrait A4 is assumed.
        if (p.paperWidth <= 0 || p.paperHeight <= 0) {
            p.paperWidth = 210;
            p.paperHeight = 297;
        }
        QString fieldWhy;
        const auto fields = sheetFieldsFor(p, &fieldWhy);
        if (!fields) {
            *why = QStringLiteral("Die Vorlage %1 %2 passt nicht auf das Blatt: %3").arg(t.brand, t.part, fieldWhy);
            return false;
        }
        SheetFormat format = sheetFormatFor(*fields);
        // The sheet keeps the template's own paper; the far margins follow it.
        const double upW = std::min(p.paperWidth, p.paperHeight), upH = std::max(p.paperWidth, p.paperHeight);
        // The sides were sorted just above, so 279.4 x 215.9 is looked up as 215.9 x 279.4. A size
        // that matches no standard yields an empty optional, which also compares unequal to A4; it
        // enters the branch and becomes Custom there.
        const auto kind = standardKindOfSize(upW, upH);
        if (kind != PaperKind::A4) {
            if (upH > kMaxPaperMm) {
                *why = QStringLiteral("Das Papier der Vorlage ist größer als %1 mm.").arg(kMaxPaperMm);
                return false;
            }
            format.setPaper(standardPaper(kind.value_or(PaperKind::Custom), float(upW), float(upH)));
            // The far margin is what the paper leaves over after the near margin, the labels and
            // the gaps between them. With paper 215.9, BLeft 4.8, three labels of 66.7 and DifX
            // 3.1 it is 215.9 - 4.8 - 200.1 - 6.2 = 4.8. This reads PaperWidth, so setPaper() has
            // to come before it, and deriveLabelSize() follows once both far margins are set.
            format.BRight = float(format.PaperWidth - format.BLeft - p.across * p.width - (p.across - 1) * format.DifX);
            format.BBottom = float(format.PaperHeight - format.BTop - p.down * p.height - (p.down - 1) * format.DifY);
            format.deriveLabelSize();
        }
        // The first change to the document; nothing after it can refuse the sheet.
        doc.modifySheet([&format](SheetFormat &s) { s = format; });
        if (gl.rotate)
            note(QStringLiteral("Label"), QStringLiteral("ist in gLabels gedreht; es wurde ungedreht übernommen."));
        return true;
    }

    // Converts the objects in file order. The notes on rotation and shadow are written before the
    // conversion, so an object that is then left out can appear in the report more than once. A
    // rotation changes the look but keeps the object and is not flagged as left out; a shadow is.
    void objects()
    {
        for (const Object &o : gl.objects) {
            if (o.rotated())
                note(o, QStringLiteral("ist gedreht oder verzerrt; es wurde ungedreht übernommen."));
            if (o.shadow)
                note(o, QStringLiteral("hat einen Schatten; er wurde weggelassen."), true);
            switch (o.kind) {
            case Object::Text: text(o); break;
            case Object::Box:
            case Object::Ellipse: frame(o); break;
            case Object::Line: line(o); break;
            case Object::Image: image(o); break;
            case Object::Barcode: code(o); break;
            }
        }
        for (const QString &tag : gl.skipped)
            note(QStringLiteral("Objekt"), QStringLiteral("der Art %1 ist unbekannt; es wurde weggelassen.").arg(tag), true);
    }

    // Maps the merge source to a database link. No merge, or "None", returns silently; a type that
    // does not begin with "Text/" is noted and leaves the label without a link.
    // "Text/Comma/Line1Keys" passes without a note, whereas "Text/Comma" is linked with a note
    // that its first line will be read as field names.
    void link(const LabelReadContext &ctx)
    {
        const QString type = gl.mergeType;
        if (type.isEmpty() || type.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            return;
        if (!type.startsWith(QLatin1String("Text/"), Qt::CaseInsensitive)) {
            note(QStringLiteral("Datenquelle"),
                 QStringLiteral("der Art %1 wird nicht unterstützt; das Label wurde ohne Datenbank übernommen.")
                     .arg(type), true);
            return;
        }
        if (!type.contains(QLatin1String("Line1Keys"), Qt::CaseInsensitive))
            note(QStringLiteral("Datenquelle"),
                 QStringLiteral("hat keine Kopfzeile mit Feldnamen; die erste Zeile von %1 wird als Feldnamen gelesen.")
                     .arg(gl.mergeSrc));
        // A relative source is resolved against the label file's folder, an absolute one is kept.
        // The folder goes into DbName and the file name without its last suffix into DbTable:
        // "data/names.csv" gives "data" and "names", and a source right beside the label file
        // gives "." as its folder.
        const QFileInfo src(QDir(folder).absoluteFilePath(gl.mergeSrc));
        DatabaseLink l;
        l.DbType = QStringLiteral("Text (CSV);");
        l.DbName = relative(src.absolutePath());
        l.DbTable = src.completeBaseName();
        doc.modifyLink([&l](DatabaseLink &d) { d = l; });
        // LinkComplete is read from the document, so the link has to be stored before this test.
        // The caller may leave openLink unset; the link is then recorded but not opened here.
        if (doc.LinkComplete && ctx.openLink)
            ctx.openLink(doc, prompts);
    }

    // The notes and the flag go into the document even when there is nothing to tell, so both
    // fields get a value on each successful import. The message appears only if there is at least
    // one note.
    void report()
    {
        doc.importReport = notes;
        doc.importLeftOut = m_leftOut;
        if (notes.isEmpty())
            return;
        prompts.message(QStringLiteral("gLabels-Datei übernommen"),
                        QStringLiteral("Beim Öffnen von %1 wurde nicht alles unverändert übernommen:\r\n")
                                .arg(QFileInfo(path).fileName())
                            + notes.join(QStringLiteral("\r\n")),
                        MsgIcon::Information);
    }

private:
    static QString kindName(const Object &o)
    {
        switch (o.kind) {
        case Object::Text: return QStringLiteral("Text");
        case Object::Box: return QStringLiteral("Rechteck");
        case Object::Ellipse: return QStringLiteral("Ellipse");
        case Object::Line: return QStringLiteral("Linie");
        case Object::Image: return QStringLiteral("Bild");
        case Object::Barcode: return QStringLiteral("Barcode");
        }
        return {};
    }
    // Names the object by number and kind, and a text also by its first line, then passes on to
    // the other overload. Object 3 with the text Hallo is reported as: Objekt 3 (Text „Hallo“).
    void note(const Object &o, const QString &what, bool leftOut = false)
    {
        QString who = QStringLiteral("Objekt %1 (%2").arg(o.number).arg(kindName(o));
        if (o.kind == Object::Text && !o.lines.isEmpty())
            who += QLatin1Char(' ') + quoted(lineText(o.lines.first(), true));
        note(who + QLatin1Char(')'), what, leftOut);
    }
    // leftOut marks a note about lost content. The flag is sticky: once one note has set it, later
    // notes without it do not clear it. An empty text that is dropped does not set it, as nothing
    // is lost.
    void note(const QString &who, const QString &what, bool leftOut = false)
    {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a user's text is
        // not taken for a placeholder.
        notes.append(QStringLiteral("- %1 %2").arg(who, what));
        m_leftOut = m_leftOut || leftOut;
    }

    // Paths are stored relative to the label file's folder, so label and companions can be moved
    // together. The folder itself is written as "." because an empty string would look like no
    // path.
    QString relative(const QString &absolute) const
    {
        const QString rel = QDir(folder).relativeFilePath(absolute);
        return rel.isEmpty() ? QStringLiteral(".") : rel;
    }

    // Creates the element first and hands its index to fill, which overwrites the new entry with a
    // copy prepared by the caller. Callers therefore finish their object before calling this;
    // changes to their local copy afterwards have no effect.
    void add(ElementKind kind, const std::function<void(int)> &fill)
    {
        fill(doc.NewElement(kind));
    }

    // Chooses between two kinds of element. One line without fields and without shrinking becomes
    // a plain text; several lines, a merge field or shrinking need a block.
    void text(const Object &o)
    {
        QList<glabels::TextLine> lines = o.lines;
        // Blank lines at the end are dropped, so "Name" followed by two empty lines still counts
        // as a single line. A line holding a field is kept, as it may print something. Since
        // removed lines hold no fields, asking o.hasFields() about the original object further
        // down gives the same answer as asking the trimmed lines.
        while (!lines.isEmpty() && lineText(lines.last(), false).trimmed().isEmpty() && !lines.isEmpty()
               && !std::any_of(lines.last().begin(), lines.last().end(), [](auto &p) { return p.field; }))
            lines.removeLast();
        if (lines.isEmpty()) {
            note(o, QStringLiteral("ist leer; es wurde weggelassen."));
            return;
        }
        if (o.mixedSpans)
            note(o, QStringLiteral("hat Teile in anderer Schrift; er wurde ganz in der ersten Schrift übernommen."));
        if (o.autoShrink && lines.size() == 1 && !o.hasFields()) {
            textBlock(o, lines); // only a block shrinks to its box
            return;
        }
        if (lines.size() == 1 && !o.hasFields()) {
            plainText(o, lineText(lines.first(), false));
            return;
        }
        textBlock(o, lines);
    }

    // Expects a single line without fields. It turns the gLabels box into an anchor point: the
    // alignment picks the x position, and the measured height picks the top. Entry 0 of the table
    // supplies the values not set here.
    void plainText(const Object &o, const QString &caption)
    {
        TextObject t = doc.table<TextObject>().value(0);
        t.Kind = QStringLiteral("0");
        t.Caption = caption;
        t.FontName = o.fontFamily;
        t.FontSize = float(o.fontSize);
        t.FontBold = o.bold;
        t.FontItalic = o.italic;
        t.FontUnderline = o.underline;
        t.ForeColor = oleColor(o.color);
        // The margin is 3 pt, about 1.06 mm. For x = 10 and w = 50 the left anchor is 11.06, the
        // right one 58.94 and the centre 35; the centre needs no margin because both sides lose
        // the same.
        const double left = o.x + kTextMarginMm, right = o.x + o.w - kTextMarginMm;
        if (o.justify == QLatin1String("Right")) {
            t.Alignment = 1;
            t.AnchorX = float(right);
        } else if (o.justify == QLatin1String("Center")) {
            t.Alignment = 2;
            t.AnchorX = float(o.x + o.w / 2);
        } else {
            t.Alignment = 0;
            t.AnchorX = float(left);
        }
        // Measured only after font and caption are set, as the height depends on them. In a box at
        // y = 10 with h = 20, a text 4 mm high starts at 18 when centred and at 26 at the bottom.
        // A text taller than its box starts above it in both cases.
        const double height = measureTextMm(t).height();
        double top = o.y;
        if (o.valign == QLatin1String("Center"))
            top = o.y + (o.h - height) / 2;
        else if (o.valign == QLatin1String("Bottom"))
            top = o.y + o.h - height;
        t.Top = float(top);
        // Left starts at the anchor itself; placeAtAnchor() runs last, when font, caption,
        // alignment and anchor are all final.
        t.Left = t.AnchorX;
        t.placeAtAnchor();
        add(KindText, [&](int idx) { doc.modify<TextObject>(idx, [&t](TextObject &n) { n = t; }); });
    }

    // Takes the lines by value because it may shorten the list. Fields are written into the lines
    // as {name}, and the height may grow beyond the gLabels box so that the lines fit.
    void textBlock(const Object &o, QList<glabels::TextLine> lines)
    {
        TextBlockObject b = doc.table<TextBlockObject>().value(0);
        // gLabels keeps the text a margin inside its box on the left and right.
        b.Left = float(o.x + kTextMarginMm);
        b.Top = float(o.y);
        // Boxes narrower than about 3.1 mm would keep less than 1 mm between the margins, or even
        // a negative width, so 1 mm is the floor.
        b.Width = float(std::max(1.0, o.w - 2 * kTextMarginMm));
        b.FontName = o.fontFamily;
        b.FontSize = float(o.fontSize);
        b.FontBold = o.bold;
        b.FontItalic = o.italic;
        b.FontUnderline = o.underline;
        b.ForeColor = oleColor(o.color);
        // The two codes are numbered differently: horizontally 1 is right and 2 is centre,
        // vertically 1 is centre and 2 is bottom. Copying one mapping to the other would swap
        // them.
        b.Alignment = o.justify == QLatin1String("Right") ? 1 : o.justify == QLatin1String("Center") ? 2 : 0;
        b.VAlign = o.valign == QLatin1String("Bottom") ? 2 : o.valign == QLatin1String("Center") ? 1 : 0;
        b.Wrap = o.wrap;
        b.Shrink = o.autoShrink;
        // Keeps the smallest size from exceeding the text's own: with a preset minimum of 6, a 4
        // pt text gets a minimum of 4.
        b.MinSize = std::min(b.MinSize, b.FontSize);
        b.LineSpacing = float(o.lineSpacing > 0 ? o.lineSpacing : 1);
        if (lines.size() > kMaxBlockLines) {
            note(o, QStringLiteral("hat mehr als %1 Zeilen; die übrigen wurden weggelassen.").arg(kMaxBlockLines), true);
            lines = lines.mid(0, kMaxBlockLines);
        }
        b.Lines.clear();
        for (const glabels::TextLine &line : lines) {
            // The length limit is applied to the written form, so doubled braces and the braces
            // around field names count towards it.
            QString text = lineText(line, true);
            if (text.size() > kMaxBlockLineLength) {
                note(o, QStringLiteral("hat eine Zeile über %1 Zeichen; sie wurde gekürzt.").arg(kMaxBlockLineLength), true);
                text.truncate(kMaxBlockLineLength);
            }
            b.Lines.append(text);
        }
        // gLabels sizes a text's box to its lines; ours must hold them at our own line height.
        TextObject probe;
        probe.FontName = b.FontName;
        probe.FontSize = b.FontSize;
        probe.FontBold = b.FontBold;
        probe.Caption = QStringLiteral("Äg");
        // The probe text has an accented capital and a descender, so it covers the full height of
        // a line. Three lines of 5 mm at spacing 1 need 15 mm, with 5 % to spare 15.75; a larger
        // gLabels box keeps its own height. Only the stored lines are counted, not those that
        // wrapping adds.
        const double needed = measureTextMm(probe).height() * b.LineSpacing * b.Lines.size();
        b.Height = float(std::max({1.0, o.h, needed * 1.05}));
        add(KindBlock, [&](int idx) { doc.modify<TextBlockObject>(idx, [&b](TextBlockObject &n) { n = b; }); });
    }

    void frame(const Object &o)
    {
        if (o.colorFromField)
            note(o, QStringLiteral("nimmt seine Farbe aus einem Datenfeld; es wurde in der festen Farbe übernommen."));
        FrameObject f = doc.table<FrameObject>().value(0);
        // Width and height may be negative in the file. x = 30 with w = -10 becomes Left 20 and
        // Width 10.
        f.Left = float(std::min(o.x, o.x + o.w));
        f.Top = float(std::min(o.y, o.y + o.h));
        f.Width = float(std::abs(o.w));
        f.Height = float(std::abs(o.h));
        f.Shape = o.kind == Object::Ellipse ? 2 : 0;
        // Our rule is in screen pixels.
        f.BorderWidth = std::int16_t(std::clamp<long>(std::lround(o.lineWidthPt * 96 / 72), 1, 30));
        // No fill becomes white. The width above is clamped to 1 to 30 pixels (3 pt gives 4), so
        // even a width of 0 leaves a rule of one pixel; that is why a missing outline has to be
        // hidden by colour below.
        f.FillColor = transparent(o.fillColor) ? ColorWhite : oleColor(o.fillColor);
        if (transparent(o.lineColor) || o.lineWidthPt <= 0)
            f.BorderColor = f.FillColor; // no outline: the rule takes the fill's colour
        else
            f.BorderColor = oleColor(o.lineColor);
        add(KindFrame, [&](int idx) { doc.modify<FrameObject>(idx, [&f](FrameObject &n) { n = f; }); });
    }

    void line(const Object &o)
    {
        // Anything under 0.01 mm counts as straight, which absorbs rounding from unit conversion.
        // If both extents are that small the line is treated as horizontal.
        const bool horizontal = std::abs(o.h) < 0.01, vertical = std::abs(o.w) < 0.01;
        if (!horizontal && !vertical) {
            note(o, QStringLiteral("ist schräg; schräge Linien gibt es hier nicht, sie wurde weggelassen."), true);
            return;
        }
        LineObject l = doc.table<LineObject>().value(0);
        l.Vertical = vertical && !horizontal ? QStringLiteral("-1") : QStringLiteral("0");
        // The ends are sorted, so a line drawn from right to left, such as x = 30 and w = -20, is
        // stored with X1 = 10 and X2 = 30.
        l.X1 = float(std::min(o.x, o.x + o.w));
        l.X2 = float(std::max(o.x, o.x + o.w));
        l.Y1 = float(std::min(o.y, o.y + o.h));
        l.Y2 = float(std::max(o.y, o.y + o.h));
        l.BorderStyle = 1;
        l.BorderColor = oleColor(o.lineColor);
        add(KindLine, [&](int idx) { doc.modify<LineObject>(idx, [&l](LineObject &n) { n = l; }); });
    }

    // An embedded picture goes beside the gLabels file as PNG, named after both.
    QString saveEmbedded(const QString &name, const glabels::EmbeddedImage &img)
    {
        // PNG wins when both forms are present. The empty string returned here and on a failed
        // write tells image() to note the loss and drop the object.
        const QByteArray bytes = img.png.isEmpty() ? img.svg : img.png;
        if (bytes.isEmpty())
            return {};
        const QString suffix = img.png.isEmpty() ? QStringLiteral("svg") : QStringLiteral("png");
        // The embedded name enters only as eight hex digits of its hash, so path separators or odd
        // characters in it cannot reach the file name. The result is stable: the same label file
        // and picture name give the same target at each import.
        const QString stem = QFileInfo(path).completeBaseName() + QLatin1Char('-')
                           + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1)
                                                     .toHex()
                                                     .left(8));
        const QString target = QDir(folder).filePath(stem + QLatin1Char('.') + suffix);
        const QFileInfo info(target);
        // A regular file that already holds exactly these bytes is reused, so opening the same
        // label again writes nothing. A symbolic link is not accepted even if its contents match.
        if (info.isFile() && !info.isSymLink()) {
            QFile old(target);
            if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
                return target;
        }
        // A name we make ourselves: never through a link, never over the file read.
        QString error;
        if (!writeOutputFile(target, bytes, &error, OutputName::Made, {path}))
            return {};
        return target;
    }

    // Finds a file for the picture, loads it and stores both the relative name and the loaded
    // picture. Whatever fails on the way leaves a note and creates no element.
    void image(const Object &o)
    {
        if (!o.srcField.isEmpty()) {
            note(o, QStringLiteral("nimmt sein Bild aus dem Datenfeld %1; das gibt es hier nicht, es wurde "
                                   "weggelassen.")
                        .arg(o.srcField), true);
            return;
        }
        QString file;
        // Embedded data takes precedence over a file of the same name on disk. Only names not
        // embedded are resolved against the label's folder.
        if (gl.data.contains(o.src)) {
            file = saveEmbedded(o.src, gl.data.value(o.src));
            if (file.isEmpty()) {
                note(o, QStringLiteral("ist in die Datei eingebettet und konnte nicht neben ihr gespeichert "
                                       "werden; es wurde weggelassen."), true);
                return;
            }
        } else
            file = QDir(folder).absoluteFilePath(o.src);
        QString error;
        // The budget is one member passed for each picture, so it is shared by the whole import
        // and not renewed per object.
        const LabelPicture pic = loadPictureFile(file, &error, &budget);
        if (pic.isNull()) {
            note(o, QStringLiteral("%1 konnte nicht geladen werden (%2); es wurde weggelassen.")
                        .arg(quoted(o.src), error), true);
            return;
        }
        PictureObject p = doc.table<PictureObject>().value(0);
        p.FileName = relative(file);
        p.Left = float(o.x);
        p.Top = float(o.y);
        p.Stretch = true;
        p.Width = float(std::abs(o.w));
        p.Height = float(std::abs(o.h));
        p.picture = pic;
        add(KindPicture, [&](int idx) { doc.modify<PictureObject>(idx, [&p](PictureObject &n) { n = p; }); });
    }

    // Maps the barcode kind first and drops the object if there is no counterpart, then decides
    // whether the content is fixed, a single field or a mixture.
    void code(const Object &o)
    {
        const int symbology = glabelsSymbology(o.backend, o.style);
        if (!symbology) {
            note(o, QStringLiteral("hat die Art %1, die es hier nicht gibt; er wurde weggelassen.").arg(o.style), true);
            return;
        }
        BarcodeObject c = doc.table<BarcodeObject>().value(0);
        c.Left = float(o.x);
        c.Top = float(o.y);
        // A barcode's size may be 0 or negative in the file; it gets at least 1 mm each way.
        c.Width = float(std::max(1.0, std::abs(o.w)));
        c.Height = float(std::max(1.0, std::abs(o.h)));
        c.Symbology = std::int16_t(symbology);
        c.ShowText = o.showText;
        c.ForeColor = oleColor(o.color);
        c.Option = 0;
        // A data field named by the object takes precedence, and o.data is then not looked at.
        const glabels::TextLine data = o.dataField.isEmpty() ? glabels::TextLine{} : glabels::TextLine{{o.dataField, true}};
        // glabels-qt writes fields into the data as ${name}.
        const glabels::TextLine pieces = data.isEmpty() ? glabels::fieldPieces(o.data) : data;
        // "${Id}" alone gives Kind " 4" and the caption Id; "A${Id}" gives " 5" and "A{Id}"; "123"
        // gives "0" and stays as it is. The leading blanks belong to the stored values. Fixed data
        // is taken raw, so its braces are not doubled.
        if (pieces.size() == 1 && pieces.first().field) {
            c.Kind = QStringLiteral(" 4");
            c.Caption = pieces.first().text;
        } else if (std::any_of(pieces.begin(), pieces.end(), [](auto &p) { return p.field; })) {
            c.Kind = QStringLiteral(" 5"); // a template: fields joined with text
            c.Caption = lineText(pieces, true);
        } else {
            c.Kind = QStringLiteral("0");
            c.Caption = o.data;
        }
        add(KindBarcode, [&](int idx) { doc.modify<BarcodeObject>(idx, [&c](BarcodeObject &n) { n = c; }); });
    }

    // gl, doc and prompts are references and must outlive the importer; path and folder are
    // copies.
    const glabels::Document &gl;
    QString path;
    LabelDocument &doc;
    UserPrompts &prompts;
    QString folder;
    PictureBudget budget;
    QStringList notes;
    bool m_leftOut = false;
};

} // namespace

// Looks the style up without regard to case or surrounding blanks, so " EAN-13 " gives 13. 0 means
// no counterpart and makes code() drop the object, so it must not be used as a value in the table.
int glabelsSymbology(const QString &backend, const QString &style)
{
    (void)backend; // the style names mean the same in every gLabels backend
    // Keys must be lower case, because the lookup lowers the style first. Several styles may share
    // a number: the add-on forms "ean-13+2" and "ean-13+5" map to 13 just like "ean-13".
    static const QHash<QString, int> kStyles = {
        {"postnet", 40}, {"postnet-5", 40}, {"postnet-9", 40}, {"postnet-11", 40}, {"cepnet", 40},
        {"onecode", 85}, {"usps", 85}, {"code39", 8}, {"code39ext", 9}, {"code39e", 9},
        {"ean", 13}, {"ean-8", 13}, {"ean-8+2", 13}, {"ean-8+5", 13}, {"ean-13", 13},
        {"ean-13+2", 13}, {"ean-13+5", 13}, {"upc", 34}, {"upc-a", 34}, {"upc-a+2", 34},
        {"upc-a+5", 34}, {"upca", 34}, {"upc-e", 37}, {"upc-e+2", 37}, {"upc-e+5", 37}, {"upce", 37},
        {"isbn", 69}, {"isbn+5", 69}, {"code128", 20}, {"code128c", 20}, {"code128b", 60},
        {"i25", 3}, {"cbr", 18}, {"msi", 47}, {"pls", 86}, {"code93", 25}, {"qrcode", 58},
        {"qr", 58}, {"iec16022", 71}, {"datamatrix", 71}, {"dmtx", 71}, {"ausp", 63}, {"ausrp", 66},
        {"ausrt", 67}, {"ausrd", 68}, {"aztec", 92}, {"azrun", 128}, {"code1", 141}, {"code11", 1},
        {"c16k", 23}, {"c25m", 2}, {"c25i", 4}, {"c25dl", 6}, {"code32", 129}, {"code49", 24},
        {"daft", 93}, {"dpl", 21}, {"dpi", 22}, {"kix", 90}, {"gmtx", 142}, {"gs1-128", 16},
        {"hib128", 98}, {"hib39", 99}, {"hibdm", 102}, {"hibqr", 104}, {"hibpdf", 106},
        {"hibmpdf", 108}, {"hibaz", 112}, {"itf14", 89}, {"japan", 76}, {"korea", 77}, {"logm", 50},
        {"maxi", 57}, {"mpdf", 84}, {"mqr", 97}, {"nve", 75}, {"pdf", 55}, {"pdft", 56},
        {"pharma", 51}, {"pharma2", 53}, {"plan", 82}, {"pzn", 52}, {"rm4", 70}, {"rss14", 29},
        {"rssltd", 30}, {"rssexp", 31}, {"rsss", 79}, {"rssso", 80}, {"rssseo", 81}, {"tele", 32},
        {"telex", 87}, {"telen", 87}, {"ean-14", 72}, {"ean14", 72}};
    return kStyles.value(style.trimmed().toLower(), 0);
}

// Replaces the contents of doc with the imported label. Only the sheet can cause a refusal; losses
// among objects or the data source still return Read and show up in the report.
ReadResult importGlabels(const glabels::Document &gl, const QString &path, LabelDocument &doc,
                         const LabelReadContext &ctx)
{
    // Takes the messages when the caller supplies no prompts, so the code below need not test for
    // null. It is declared before the importer, which keeps a reference to it.
    RecordingPrompts silent;
    UserPrompts &prompts = ctx.prompts ? *ctx.prompts : static_cast<UserPrompts &>(silent);
    // The document is cleared before its paths are set and before anything is added.
    doc.ClearLabel();
    doc.baseFolder = QFileInfo(path).absolutePath();
    doc.filePath = QFileInfo(path).absoluteFilePath();
    Importer im(gl, path, doc, prompts);
    QString why;
    if (!im.sheet(&why)) {
        // After a refusal the document is cleared again before the message is shown, so the caller
        // gets no half-prepared label.
        doc.ClearLabel();
        prompts.message(QStringLiteral("Fehler beim Laden"),
                        QStringLiteral("Die gLabels-Datei %1 wurde nicht übernommen: %2").arg(path, why),
                        MsgIcon::Stop);
        return ReadResult::Refused;
    }
    im.objects();
    im.link(ctx);
    im.report();
    // Called once objects, link and report are all in the document, and only on success.
    doc.loadFinished();
    return ReadResult::Read;
}
