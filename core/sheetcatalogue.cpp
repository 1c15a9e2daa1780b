// SPDX-License-Identifier: GPL-2.0-or-later
#include "sheetcatalogue.h"

#include "datafiles.h"
#include "units.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Reads a tab-separated list of label sheets, searches it, and turns a chosen product into
// settings fields and then into a sheet format. readSheetCatalogue locates its columns through
// these names, and the numbers passed to its cell and number helpers are positions in this list,
// so both must change together. sheetCatalogue keeps one loaded list and its error text for the
// whole run. sheetFieldsFor rounds and range-checks a product, and sheetFormatFor relies on those
// checks when it narrows the values.
const QStringList kHeader{"brand", "part", "description", "paper", "paper_width", "paper_height", "width", "height",
                          "across", "down", "left", "top", "pitch_x", "pitch_y"};

// To the field's one decimal, as the field shows and keeps what is typed.
double oneDecimal(double v) { return roundHalfEven(v * 10) / 10; }

// Shows only the decimals a value needs, two at most: 70 gives none, 63.5 one and 99.06 two.
QString mm(double v) { return QLocale().toString(v, 'f', v == std::round(v) ? 0 : (v * 10 == std::round(v * 10) ? 1 : 2)); }

} // namespace

QString SheetProduct::sizeText() const { return mm(width) + QStringLiteral(" x ") + mm(height) + QStringLiteral(" mm"); }

QString SheetProduct::layoutText() const { return QStringLiteral("%1 x %2").arg(across).arg(down); }

QList<SheetProduct> readSheetCatalogue(const QString &path, QString *error)
{
    QList<SheetProduct> out;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Der Katalog der Etikettenbogen \"%1\" kann nicht gelesen werden.").arg(path);
        return out;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    QList<int> column;
    for (const QByteArray &raw : lines) {
        // Trimming takes off a carriage return and also trailing tabs, so a row with empty last
        // cells comes out shorter than the header.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // An empty column list means the header is still to come, so the first line that is not
        // blank is taken as the header.
        if (column.isEmpty()) {
            // The header names the columns; a file without ours is no catalogue.
            for (const QString &name : kHeader)
                column << cells.indexOf(name);
            // indexOf gives -1 for a missing name. Extra columns and another column order do no
            // harm.
            if (column.contains(-1)) {
                if (error)
                    *error = QStringLiteral("Die Datei \"%1\" ist kein Katalog der Etikettenbogen.").arg(path);
                return {};
            }
            continue;
        }
        // Maps a position in kHeader to the file's own column; a row too short for it yields an
        // empty string instead of an index out of range.
        const auto cell = [&](int i) { return column[i] < cells.size() ? cells[column[i]] : QString(); };
        bool ok = true;
        // One bad number clears ok for the whole row. An empty cell counts as bad, so every
        // numeric column must be filled, and the decimal sign is a point whatever the locale.
        const auto number = [&](int i) {
            bool good = false;
            const double v = cell(i).toDouble(&good);
            ok = ok && good && std::isfinite(v);
            return v;
        };
        SheetProduct p;
        p.brand = cell(0);
        p.part = cell(1);
        p.description = cell(2);
        p.paper = cell(3);
        p.paperWidth = number(4);
        p.paperHeight = number(5);
        p.width = number(6);
        p.height = number(7);
        p.across = int(number(8));
        p.down = int(number(9));
        p.left = number(10);
        p.top = number(11);
        p.pitchX = number(12);
        p.pitchY = number(13);
        // Only size and counts must be positive; margins and pitches need just be finite here, and
        // sheetFieldsFor judges them later.
        if (ok && p.width > 0 && p.height > 0 && p.across > 0 && p.down > 0)
            out.append(p); // a damaged line is left out, the rest still serves
    }
    if (out.isEmpty() && error)
        *error = QStringLiteral("Der Katalog der Etikettenbogen \"%1\" enthält keine Bogen.").arg(path);
    return out;
}

const QList<SheetProduct> &sheetCatalogue(QString *error)
{
    static QString why;
    // Runs on the first call only. A failed read is kept as well, so later calls return the same
    // empty list and the same reason.
    static const QList<SheetProduct> all = [] {
        const QString path = installedDataFile(QStringLiteral("sheets/labelsheets.tsv"));
        if (path.isEmpty()) {
            why = QStringLiteral("Der Katalog der Etikettenbogen wurde nicht gefunden.");
            return QList<SheetProduct>();
        }
        return readSheetCatalogue(path, &why);
    }();
    if (error)
        *error = why;
    return all;
}

static bool sameGeometry(const SheetProduct &a, const SheetProduct &b)
{
    // Within what a ruler tells apart: the lists measure the same sheet slightly differently.
    const auto near = [](double x, double y) { return std::abs(x - y) < 0.6; };
    return a.across == b.across && a.down == b.down && a.landscape() == b.landscape() && near(a.width, b.width)
           && near(a.height, b.height) && near(a.left, b.left) && near(a.top, b.top)
           && near(a.pitchX, b.pitchX) && near(a.pitchY, b.pitchY);
}

QList<SheetProduct> findSheets(const QList<SheetProduct> &all, const QString &text, bool equivalents)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return all;
    QList<SheetProduct> hits;
    QList<bool> taken(all.size(), false);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SheetProduct &p = all[i];
        if (p.brand.contains(t, Qt::CaseInsensitive) || p.part.contains(t, Qt::CaseInsensitive)
            || p.description.contains(t, Qt::CaseInsensitive)) {
            hits.append(p);
            taken[i] = true;
        }
    }
    if (!equivalents)
        return hits;
    // Fixed before the loop appends to hits, so equivalents are compared with text hits only.
    // Otherwise closeness would chain: a hit 70 wide brings in 70.5, which would then bring in 71.
    const qsizetype direct = hits.size();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (taken[i])
            continue;
        for (qsizetype h = 0; h < direct; ++h)
            if (sameGeometry(all[i], hits[h])) {
                hits.append(all[i]);
                // One match is enough; going on could append the same product once per matching
                // hit.
                break;
            }
    }
    return hits;
}

std::optional<SheetFields> sheetFieldsFor(const SheetProduct &p, QString *why)
{
    SheetFields f;
    const QString name = (p.brand + QLatin1Char(' ') + p.part).trimmed();
    // A paper name that gives no kind is treated as A4.
    const PaperKind kind = paperKindFromName(p.paper).value_or(PaperKind::A4);
    if (kind == PaperKind::Roll || kind == PaperKind::Custom) {
        // Written as a negated range so that a NaN is refused too.
        if (!(p.width >= 1 && p.width <= kMaxPaperMm && p.height >= 1 && p.height <= kMaxPaperMm)) {
            if (why)
                *why = QStringLiteral("Das Label %1 ist mit %2 größer als 1000 mm oder kleiner als 1 mm.")
                           .arg(name, p.sizeText());
            return std::nullopt;
        }
        // The label itself becomes the paper; counts, margins and gaps keep their defaults of one
        // label and zero.
        f.paper = {PaperKind::Roll, float(p.width), float(p.height)};
        return f;
    }
    f.landscape = p.landscape();
    f.paper = standardPaper(kind);
    // The standard paper is upright, so landscape swaps its sides: A4 is then 297 wide and 210
    // high.
    const double paperW = f.landscape ? f.paper.height : f.paper.width;
    const double paperH = f.landscape ? f.paper.width : f.paper.height;
    f.LabelsX = p.across;
    f.LabelsY = p.down;
    f.BLeft = oneDecimal(p.left);
    f.BTop = oneDecimal(p.top);
    // The gap is pitch less label width, 66 - 63.5 = 2.5, and 0 for a single column, whose pitch
    // is not used.
    f.DifX = oneDecimal(p.gapX());
    f.DifY = oneDecimal(p.gapY());
    // The far margins make the derived label size the product's.
    f.BRight = oneDecimal(paperW - f.BLeft - p.across * p.width - (p.across - 1) * f.DifX);
    // Uses the margin and gap already rounded, so their rounding error ends up here and not in the
    // label. On upright A4 with 8 rows of 36 and no gap, a top of 4.46 is kept as 4.5 and leaves
    // 297 - 4.5 - 288 = 4.5.
    f.BBottom = oneDecimal(paperH - f.BTop - p.down * p.height - (p.down - 1) * f.DifY);

    const auto refuse = [&](const QString &what, double v, const QString &range) {
        if (why)
            *why = QStringLiteral("Der Bogen %1 kann nicht übernommen werden:\r\n%2 wäre %3, erlaubt ist %4.")
                       .arg(name, what, QLocale().toString(v, 'f', 1), range);
        return std::nullopt;
    };
    // The settings dialog's ranges: A4's own, another paper's as far as it reaches.
    const bool a4 = kind == PaperKind::A4;
    const double across = a4 ? 300 : std::round(paperW * 10) / 10, down = a4 ? 300 : std::round(paperH * 10) / 10;
    // Hides the file's own mm() for the rest of the function.
    const auto mm = [](double lo, double hi) {
        return QStringLiteral("%1 bis %2 mm").arg(QLocale().toString(lo, 'g', 5), QLocale().toString(hi, 'g', 5));
    };
    const QString count = QStringLiteral("1 bis 100");
    const struct { const char *what; double v, lo, hi; QString range; } checks[] = {
        {"der obere Rand", f.BTop, -100, down, mm(-100, down)},
        {"der untere Rand", f.BBottom, -100, down, mm(-100, down)},
        {"der linke Rand", f.BLeft, -100, across, mm(-100, across)},
        {"der rechte Rand", f.BRight, -100, across, mm(-100, across)},
        {"die Anzahl horizontal", double(f.LabelsX), 1, 100, count},
        {"die Anzahl vertikal", double(f.LabelsY), 1, 100, count},
        {"der horizontale Abstand", f.DifX, 0, a4 ? 100 : across, mm(0, a4 ? 100 : across)},
        {"der vertikale Abstand", f.DifY, 0, a4 ? 100 : down, mm(0, a4 ? 100 : down)},
    };
    // The first row out of range gives the reason, so the table's order decides which one the user
    // reads.
    for (const auto &c : checks)
        if (!(c.v >= c.lo && c.v <= c.hi))
            return refuse(QString::fromUtf8(c.what), c.v, c.range);
    return f;
}

SheetFormat sheetFormatFor(const SheetFields &f)
{
    SheetFormat s;
    // For a roll only the paper size is used; the other fields are ignored.
    if (f.paper.isRoll()) {
        s.setRollLabel(f.paper.width, f.paper.height);
        return s;
    }
    s.setPaper(f.paper);
    s.setPaperMode(f.landscape ? 1 : 0);
    s.BTop = float(f.BTop);
    s.BBottom = float(f.BBottom);
    s.BLeft = float(f.BLeft);
    s.BRight = float(f.BRight);
    // The narrowing holds because sheetFieldsFor allows counts of 1 to 100 only; fields filled
    // elsewhere must keep to that.
    s.LabelsX = std::int16_t(f.LabelsX);
    s.LabelsY = std::int16_t(f.LabelsY);
    s.DifX = float(f.DifX);
    s.DifY = float(f.DifY);
    // Must come last, since the label size follows from the paper, margins, counts and gaps set
    // above.
    s.deriveLabelSize();
    return s;
}
