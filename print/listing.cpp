// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"

#include "pagedocument.h"

#include "barcodeencoder.h"
#include "dataaccess.h"
#include "drawingsurface.h"
#include "labeldocument.h"
#include "units.h"
#include "numberform.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

// Turns a label's definition into a printed German listing of headings and caption/value lines.
// printListing sets the paper, then has title() print the name and measure the page before
// anything else, since the page-break check in line() depends on those measurements. Sheet,
// database link and background picture follow, and then a loop over the element types picks each
// type's heading and body through the listingHeading and listElement overloads. Headings and
// entries pass through ListingPrinter::line(), which sets the font and starts new pages, and
// EndDoc closes the document at the end.
QString listingLabelName(const QString &labelFilePath)
{
    const QString name = QFileInfo(labelFilePath).fileName();
    // A path that ends in a slash has no file name either and also counts as unnamed.
    if (name.isEmpty() || name.startsWith(QLatin1Char('*')))
        return QStringLiteral("unbenannt");
    return name;
}

namespace listingform {

static QLocale numberLocale()
{
    QLocale loc;
    // Without this a German locale would print 1234.5 as "1.234,5" instead of "1234,5".
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

// With singlePrecision false the value is clamped before the cast, because converting a double
// beyond the int range is undefined. The cast drops the fraction, so 2.9 gives 2.
QString plain(double v, bool singlePrecision)
{
    // The file's number form (blank for the sign, no leading zero, 7 significant
    // digits), with the locale's decimal separator.
    QString s = singlePrecision ? numberform::formatNumber(float(v))
                                : numberform::formatNumber(int(std::clamp(v, -2147483648.0, 2147483647.0)));
    s.replace(QLatin1Char('.'), numberLocale().decimalPoint());
    return s;
}

QString whole(double v)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Format 'f' with no decimals
    // keeps large values out of exponent form.
    const double r = roundHalfEven(v);
    return QString::number(r, 'f', 0);
}

QString oneDecimal(double v)
{
    QString s = numberLocale().toString(v, 'f', 1);
    // A small negative value rounds to zero but keeps its sign: -0.04 would read "-0,0" and
    // becomes "0,0", while -0.06 stays "-0,1".
    if (s.startsWith(QLatin1Char('-')) && std::abs(v) < 0.05)
        s.remove(0, 1);
    return s;
}

} // namespace listingform

namespace {

// Borrows the surface and the document, which must outlive it. Font and cursor live in the
// surface, so each method starts from what the previous one left there.
class ListingPrinter {
public:
    ListingPrinter(DrawingSurface &s, PageDocument &pages) : m_s(s), m_pages(pages) {}

    void title(const QString &name)
    {
        m_s.FontName = QStringLiteral("Arial");
        m_s.FontSize = 10;
        m_s.FontBold = m_s.FontItalic = m_s.FontUnderline = m_s.FontStrikethru = false;
        m_s.ForeColor = ColorBlack;
        if (m_pages.Orientation() != 1)
            m_pages.setOrientation(1); // refused while a document is open; that is fine
        // Read after the orientation is settled, because turning the page can change its height.
        m_sh = roundHalfEven(m_s.ScaleHeight());

        m_s.Print(QStringLiteral(" "), true);
        m_s.FontBold = true;
        m_s.FontUnderline = true;
        m_s.Tab(15);
        m_s.Print(QStringLiteral("Labeldefinition des Label: ") + name, true);
        m_s.FontUnderline = false;
        m_s.Print(QString(), true);
        // Measured while the title's 10 point bold font is still set, then rounded to a whole
        // number. line() uses it as its line height although its own text is 8 point, which leaves
        // some reserve at the foot of the page.
        m_b = roundHalfEven(m_s.TextHeight(name));
    }

    void heading(const QString &text) { line(text, QString(), true); }
    void entry(const QString &caption, const QString &value) { line(caption, value, false); }
    // Prints nothing when off, so a property missing from the listing means "no".
    void flag(const QString &caption, bool on)
    {
        if (on)
            entry(caption, QStringLiteral("ja"));
    }
    // Prints directly and makes no page check; the next line() does that. line() itself calls this
    // after a page break.
    void blank() { m_s.Print(QStringLiteral(" "), true); }

    void position(double x, double y)
    {
        entry(QStringLiteral("Position:"), QStringLiteral("x->") + listingform::whole(x)
                  + QStringLiteral("     y->") + listingform::whole(y));
    }

    void picture(const PictureObject &p)
    {
        position(p.Left, p.Top);
        entry(QStringLiteral("Datei:"), p.FileName);
        if (!p.Stretch) {
            entry(QStringLiteral("Zoomfaktor:"), QStringLiteral("1.0"));
            return;
        }
        // Without a decoded picture there is no own width to divide by: the entry is skipped.
        const double own = p.picture.isNull() ? 0 : p.picture.naturalSizeMm().width();
        // Only the widths are compared: a picture drawn 60 mm wide whose own width is 40 mm gives
        // 1.5. The test also keeps a zero width out of the division.
        if (own > 0)
            entry(QStringLiteral("Zoomfaktor:"), listingform::oneDecimal(p.Width / own));
    }

private:
    void line(const QString &caption, const QString &value, bool isHeading)
    {
        // Breaks while up to two line heights are still free: with m_sh 297 and m_b 4, a line
        // starting at 290 goes to a new page and one at 289 still fits.
        if (m_s.CurrentY + 2 * m_b > m_sh) {
            m_pages.NewPage();
            m_s.CurrentX = 0;
            m_s.CurrentY = 0;
            blank();
        }
        // Set again for every line, since the title leaves 10 point bold behind and a heading
        // leaves bold.
        m_s.FontName = QStringLiteral("Arial");
        m_s.FontSize = 8;
        m_s.FontBold = isHeading;
        m_s.Tab(15);
        if (isHeading) {
            m_s.Print(caption, true);
            return;
        }
        // The line stays open so that the value lands beside its caption at column 30. Printing
        // the value ends the line, even when it is empty.
        m_s.Print(caption, false);
        m_s.Tab(30);
        m_s.Print(value, true);
    }

    DrawingSurface &m_s;
    PageDocument &m_pages;
    // Page height, set by title(). While it is 0, any line below the top of the page would force a
    // page break.
    double m_sh = 0;
    double m_b = 0;
};

QString pick(const QStringList &names, int i)
{
    // A number outside the list, as a damaged or newer label may hold, prints as an empty value
    // instead of reading past the end.
    return i >= 0 && i < names.size() ? names.at(i) : QString();
}

// Each kind's section in the listing's own wording.

const QStringList &textKindNames()
{
    // The order is the numbering textKind() returns, 0 for "normaler Text" up to 5 for "Vorlage";
    // texts and codes share it.
    static const QStringList names{QStringLiteral("normaler Text"), QStringLiteral("lfd. Nummer"),
                                   QStringLiteral("Druckdatum"), QStringLiteral("Variabel"),
                                   QStringLiteral("Datenbankfeld"), QStringLiteral("Vorlage")};
    return names;
}

const QStringList &alignmentNames()
{
    // Indexed by Alignment: 0 links, 1 rechts, 2 zentriert.
    static const QStringList names{QStringLiteral("links"), QStringLiteral("rechts"), QStringLiteral("zentriert")};
    return names;
}

// The font lines texts and text blocks share.
template <class T> void listFont(ListingPrinter &p, const T &t)
{
    p.entry(QStringLiteral("Schriftart:"), t.FontName);
    p.entry(QStringLiteral("Größe:"), listingform::plain(t.FontSize));
    p.flag(QStringLiteral("Fett:"), t.FontBold);
    p.flag(QStringLiteral("Kursiv:"), t.FontItalic);
    p.flag(QStringLiteral("Unterstrichen:"), t.FontUnderline);
}

// The empty type_identity argument only selects the overload. An element type added to
// forEachElementType needs both a listingHeading and a listElement here, or printListing does not
// compile.
QString listingHeading(std::type_identity<TextObject>) { return QStringLiteral("<- Text-Objekte ->"); }
void listElement(ListingPrinter &p, const TextObject &t)
{
    // The anchor is the point the alignment refers to, so a right-aligned text is listed by its
    // right edge, not by Left.
    p.position(t.AnchorX, t.Top);
    p.entry(QStringLiteral("Ausrichtung:"), pick(alignmentNames(), t.Alignment));
    listFont(p, t);
    p.flag(QStringLiteral("Durchgestr.:"), t.FontStrikethru);
    p.entry(QStringLiteral("Textart:"), pick(textKindNames(), t.textKind()));
    p.entry(QStringLiteral("Text:"), t.Caption);
}

QString listingHeading(std::type_identity<PictureObject>) { return QStringLiteral("<- Bild-Objekte ->"); }
void listElement(ListingPrinter &p, const PictureObject &pic) { p.picture(pic); }

QString listingHeading(std::type_identity<LineObject>) { return QStringLiteral("<- Linien-Objekte ->"); }
void listElement(ListingPrinter &p, const LineObject &l)
{
    // "durchgegend" is the listing's own spelling.
    static const QStringList lineStyles{QStringLiteral("durchgegend"), QStringLiteral("gestrichelt"),
                                        QStringLiteral("gepunktet"), QStringLiteral("Strich-Punkt"),
                                        QStringLiteral("Strich-Punkt-Punkt")};
    p.position(l.X1, l.Y1);
    // BorderStyle counts from 1, the list from 0: style 2 gives "gestrichelt", and 0 gives an
    // empty value.
    p.entry(QStringLiteral("Linienart:"), pick(lineStyles, l.BorderStyle - 1));
    // Vertical is stored as text. Anything that does not parse as a number converts to 0 and so
    // reads "horizontal".
    p.entry(QStringLiteral("Ausrichtung:"),
            l.Vertical.trimmed().toDouble() == 1 ? QStringLiteral("vertikal") : QStringLiteral("horizontal"));
    // For a line along one axis the other difference is 0, so the sum is its length: X from 10 to
    // 60 at a constant Y gives 50.
    p.entry(QStringLiteral("Länge:"), listingform::whole(double(l.X2 - l.X1) + double(l.Y2 - l.Y1)));
}

QString listingHeading(std::type_identity<FrameObject>) { return QStringLiteral("<- Rahmen-Objekte ->"); }
void listElement(ListingPrinter &p, const FrameObject &r)
{
    p.position(r.Left, r.Top);
    // Shapes other than 0 and 2 keep the caption with an empty value.
    p.entry(QStringLiteral("Rahmenart"), r.Shape == 0   ? QStringLiteral("Rechteck")
                                         : r.Shape == 2 ? QStringLiteral("Kreis")
                                                        : QString());
    p.entry(QStringLiteral("Breite"), listingform::whole(r.Width));
    p.entry(QStringLiteral("Höhe"), listingform::whole(r.Height));
    p.entry(QStringLiteral("Linienstärke"), listingform::whole(r.BorderWidth));
}

QString listingHeading(std::type_identity<BarcodeObject>) { return QStringLiteral("<- Code-Objekte ->"); }
void listElement(ListingPrinter &p, const BarcodeObject &c)
{
    using listingform::plain;
    p.position(c.Left, c.Top);
    const QString name = BarcodeEncoder::symbologyName(c.Symbology);
    // A symbology the encoder has no name for is listed by its number, so the information is not
    // lost.
    p.entry(QStringLiteral("Symbologie:"), name.isEmpty() ? plain(c.Symbology, false) : name);
    p.entry(QStringLiteral("Breite:"), listingform::whole(c.Width));
    p.entry(QStringLiteral("Höhe:"), listingform::whole(c.Height));
    p.flag(QStringLiteral("Klartext:"), c.ShowText);
    // Option 0 is left out. Other values are captioned with what the option means for this
    // symbology, or plainly "Option:" where the encoder has no wording.
    if (c.Option != 0) {
        const QString meaning = BarcodeEncoder::optionMeaning(c.Symbology);
        p.entry(meaning.isEmpty() ? QStringLiteral("Option:") : meaning + u':', plain(c.Option, false));
    }
    p.entry(QStringLiteral("Textart:"), pick(textKindNames(), c.textKind()));
    p.entry(QStringLiteral("Text:"), c.Caption);
}

QString listingHeading(std::type_identity<TextBlockObject>) { return QStringLiteral("<- Textblock-Objekte ->"); }
void listElement(ListingPrinter &p, const TextBlockObject &b)
{
    using listingform::plain;
    static const QStringList vertical{QStringLiteral("oben"), QStringLiteral("mittig"), QStringLiteral("unten")};
    p.position(b.Left, b.Top);
    p.entry(QStringLiteral("Breite:"), listingform::whole(b.Width));
    p.entry(QStringLiteral("Höhe:"), listingform::whole(b.Height));
    p.entry(QStringLiteral("Ausrichtung:"),
            pick(alignmentNames(), b.Alignment) + QStringLiteral(", ") + pick(vertical, b.VAlign));
    listFont(p, b);
    p.flag(QStringLiteral("Umbrechen:"), b.Wrap);
    p.flag(QStringLiteral("Verkleinern:"), b.Shrink);
    // The minimum size is listed only when shrinking is on.
    if (b.Shrink)
        p.entry(QStringLiteral("Mindestgröße:"), plain(b.MinSize));
    p.entry(QStringLiteral("Zeilenabstand:"), plain(b.LineSpacing));
    p.entry(QStringLiteral("erste Nummer:"), plain(b.StartNumber));
    // One entry per stored line, as typed; an empty line still gets its caption.
    for (const QString &line : b.Lines)
        p.entry(QStringLiteral("Zeile:"), line);
}

} // namespace

ListingResult printListing(const LabelDocument &doc, PrinterOutput printer, const QString &labelFilePath)
{
    PageDocument &pages = printer.pages;
    // On the label's sheet paper; a roll's page holds no listing, that goes on A4.
    pages.setPaper(doc.sheet.Paper.isRoll() ? SheetPaper{} : doc.sheet.Paper);
    ListingPrinter p(printer.surface, pages);
    p.title(listingLabelName(labelFilePath));

    const SheetFormat &f = doc.sheet;
    using listingform::plain;
    p.heading(QStringLiteral("<- Labelmaße ->"));
    // Describes the label's sheet only; the listing itself asks for portrait in title().
    p.entry(QStringLiteral("Papierformat:"),
            f.PaperMode == 1 ? QStringLiteral("Querformat") : QStringLiteral("Hochformat"));
    // A4 listings read as they always did; any other paper is named with its size.
    if (!(f.Paper == SheetPaper{}))
        p.entry(QStringLiteral("Papier:"), QStringLiteral("%1, %2 x %3 mm")
                                               .arg(paperCaption(f.Paper.kind), plain(f.PaperWidth).trimmed(),
                                                    plain(f.PaperHeight).trimmed()));
    p.entry(QStringLiteral("Rand oben:"), plain(f.BTop));
    p.entry(QStringLiteral("Rand unten:"), plain(f.BBottom));
    p.entry(QStringLiteral("Rand links:"), plain(f.BLeft));
    p.entry(QStringLiteral("Rand rechts:"), plain(f.BRight));
    p.entry(QStringLiteral("Abstand hor.:"), plain(f.DifX));
    p.entry(QStringLiteral("Abstand vert.:"), plain(f.DifY));
    p.entry(QStringLiteral("Anzahl hor.:"), plain(f.LabelsX, false));
    p.entry(QStringLiteral("Anzahl vert.:"), plain(f.LabelsY, false));
    p.entry(QStringLiteral("Labelbreite:"), plain(f.LabelWidth));
    p.entry(QStringLiteral("Labelhöhe:"), plain(f.LabelHeight));
    p.blank();

    if (doc.LinkComplete) {
        p.heading(QStringLiteral("<- Datenbankverknüpfung ->"));
        // Masked before printing, because a database name can be a connection string that carries
        // a password.
        p.entry(QStringLiteral("Datenbank:"), dao::maskSecrets(doc.link.DbName));
        p.entry(QStringLiteral("Tabelle:"), doc.link.DbTable);
        p.entry(QStringLiteral("Art:"), doc.link.DbType);
        p.blank();
    }

    // Decided by the file name, not by the decoded picture, so a background that could not be
    // loaded is still listed.
    if (!doc.img_BPic.FileName.isEmpty()) {
        p.heading(QStringLiteral("<- Hintergrundbild ->"));
        p.picture(doc.img_BPic);
        p.blank();
    }

    forEachElementType([&]<class T>(std::type_identity<T> kind) {
        using D = ElementDescriptor<T>;
        // Leaves the lambda for this type only, and the loop goes on with the next. A type with
        // listedWhenNone set prints its heading even without elements.
        if (!D::listedWhenNone && doc.elementCount(D::kind) == 0)
            return;
        p.heading(listingHeading(kind));
        for (int i : doc.indices(D::kind)) {
            listElement(p, doc.table<T>()[i]);
            p.blank();
        }
    });

    ListingResult result;
    // Also ends a document that was already open when the listing began, along with the pages
    // printed into it before.
    result.ended = pages.EndDoc();
    if (!result.ended)
        result.error = pages.lastError();
    return result;
}
