// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the picture files of picture elements and the background picture.

#include "labelpicture.h"
#include "readbudget.h"
#include "statedsize.h"
#include "wmfpicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSvgRenderer>
#include <QtEndian>

namespace {

// Larger pictures are refused before anything is decoded.
constexpr int kMaxSide = 20000;
constexpr qint64 kMaxPixels = 100'000'000;
constexpr qint64 kMaxSvgFileBytes = 64 << 20;
constexpr int kAllocationLimitMb = 512; // 100 M pixels at 4 bytes, with room for the decoder

// The suffix is enough by itself, because the head of a compressed svgz holds no readable tag.
// Other names are judged by the first bytes, where a long XML prologue may push the <svg tag out
// of reach; then the word "svg" anywhere in the head counts.
bool isSvg(const QString &path, const QByteArray &head)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"svg" || suffix == u"svgz")
        return true;
    return head.contains("<svg") || (head.startsWith("<?xml") && head.contains("svg"));
}

bool tooLarge(const QSize &s)
{
    // One factor is widened first, so the product is computed in 64 bits.
    return s.width() > kMaxSide || s.height() > kMaxSide
        || qint64(s.width()) * s.height() > kMaxPixels;
}

QString tooLargeText(const QSize &s)
{
    return QStringLiteral("Die Grafik ist mit %1 × %2 Bildpunkten zu groß.").arg(s.width()).arg(s.height());
}

// The icon entry to show: the largest, and of equal sizes the one with most colours.
int bestIconEntry(const QByteArray &data)
{
    if (data.size() < 6)
        return 0;
    // The directory starts with six bytes, the entry count in the last two, followed by 16 bytes
    // for each entry.
    const int count = qFromLittleEndian<quint16>(data.constData() + 4);
    int best = 0;
    qint64 bestArea = -1;
    int bestBits = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        // A directory cut short ends the search; the best entry found so far stands.
        if (at + 16 > data.size())
            break;
        // Sides are stored in one byte, where 0 stands for 256.
        const int w = quint8(data[at]) ? quint8(data[at]) : 256;
        const int h = quint8(data[at + 1]) ? quint8(data[at + 1]) : 256;
        const int bits = qFromLittleEndian<quint16>(data.constData() + at + 6);
        const qint64 area = qint64(w) * h;
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            best = i;
            bestArea = area;
            bestBits = bits;
        }
    }
    return best;
}

QString overBudgetText(const PictureBudget &b)
{
    return QStringLiteral("Die Grafiken des Labels sind zusammen zu groß (mehr als %1 Millionen Bildpunkte).")
        .arg(b.total() / 1'000'000);
}

} // namespace

// Refusal is final: with 10 pixels left, a request for 12 fails, and a later one for 5 fails too,
// because m_exceeded stays set.
bool PictureBudget::take(qint64 pixels)
{
    if (m_exceeded || pixels > m_left) {
        m_exceeded = true;
        return false;
    }
    m_left -= pixels;
    return true;
}

LabelPicture loadPictureFile(const QString &path, QString *error, PictureBudget *budget)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return LabelPicture{};
    };

    // The label's time for slow readers is shared by all its pictures.
    ReadBudget *time = ReadBudget::current();
    if (time && time->spent())
        return fail(time->overText());
    const ReadBudget::Step step(time, path);

    // Only regular files: a device or pipe could be read without end.
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QFileInfo(path).isReadable()
                        ? QStringLiteral("Die Datei lässt sich nicht öffnen.")
                        : QStringLiteral("Die Datei lässt sich nicht öffnen: es fehlt die Leseberechtigung."));
    const QByteArray head = file.peek(512);
    QString why;

    if (isWindowsMetafile(head)) {
        if (file.size() > kMaxMetafileBytes)
            return fail(QStringLiteral("Die Metadatei ist zu groß."));
        const std::shared_ptr<const WmfDrawing> wmf = parseWindowsMetafile(file.readAll(), &why);
        if (!wmf)
            return fail(why);
        return LabelPicture::fromMetafile(wmf);
    }

    const auto loadSvg = [&]() {
        if (file.size() > kMaxSvgFileBytes)
            return fail(QStringLiteral("Die SVG-Grafik ist zu groß."));
        file.seek(0);
        const QByteArray data = file.readAll();
        QString svgError;
        qint64 embedded = 0;
        LabelPicture pic = LabelPicture::fromSvg(data, &svgError, &embedded);
        if (pic.isNull())
            return fail(svgError);
        if (const std::optional<QSizeF> mm = statedSvgSizeMm(data))
            pic.setStatedSizeMm(*mm);
        if (tooLarge(pic.pixelSize()))
            return fail(tooLargeText(pic.pixelSize()));
        // Its embedded pictures are decoded too.
        if (budget && !budget->take(qint64(pic.pixelSize().width()) * pic.pixelSize().height() + embedded))
            return fail(overBudgetText(*budget));
        return pic;
    };
    if (isSvg(path, head))
        return loadSvg();

    // Room for the largest picture taken; other readers keep their own limit.
    struct LimitScope {
        int old = QImageReader::allocationLimit();
        LimitScope() { QImageReader::setAllocationLimit(kAllocationLimitMb); }
        ~LimitScope() { QImageReader::setAllocationLimit(old); }
    } limit;
    // The header chunks that may state the picture's resolution.
    const QByteArray start = file.peek(64 * 1024);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return fail(QStringLiteral("Das Format der Grafikdatei ist unbekannt."));
    // Qt's own SVG reader would follow the picture's references.
    if (format.startsWith("svg"))
        return loadSvg();

    if (format == "ico" || format == "cur") {
        const QByteArray data = file.peek(6 + 16 * 256);
        const int entry = bestIconEntry(data);
        if (entry > 0)
            reader.jumpToImage(entry);
    }

    const QSize declared = reader.size();
    if (declared.isValid() && tooLarge(declared))
        return fail(tooLargeText(declared));
    // The declared size is what the decoder allocates, whatever the file holds.
    if (budget && declared.isValid() && !budget->take(qint64(declared.width()) * declared.height()))
        return fail(overBudgetText(*budget));

    QImage img = reader.read();
    if (img.isNull())
        return fail(QStringLiteral("Die Grafik lässt sich nicht lesen: die Datei ist beschädigt oder unvollständig."));
    if (tooLarge(img.size()))
        return fail(tooLargeText(img.size()));
    if (budget && !declared.isValid() && !budget->take(qint64(img.width()) * img.height()))
        return fail(overBudgetText(*budget));
    LabelPicture pic = LabelPicture::fromImage(img);
    if (const std::optional<QSizeF> mm = statedRasterSizeMm(start, img.size()))
        pic.setStatedSizeMm(*mm);
    return pic;
}
