// SPDX-License-Identifier: GPL-2.0-or-later
#include "printerdocument.h"
#include "messagetext.h"

#include "labelprinter.h"
#include "outputfile.h"
#include "settings.h"
#include "spoolfolder.h"
#include "userprompts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>

#ifdef HAVE_CUPS
#include <cups/cups.h>
#else
#include <QPrinterInfo>
#endif

namespace {
// Collects drawn pages in a temporary PDF and hands the finished document to a print queue or a
// PDF file. The first request for a painter opens the spool; NewPage only marks a page as due, and
// the next request begins it. Pages drawn elsewhere gather in m_joined, and the spool is added to
// them when it is sealed or when EndDoc joins everything. Target, paper and orientation feed
// updateArea, so they can change only while no document is open. EndDoc and KillDoc both close the
// painter and the writer before they touch the spool file.
constexpr int SpoolDpi = 1200;
}

// The named kinds ignore the paper's width and height; only custom and roll papers are built from
// their own millimetres.
QPageSize pageSizeOf(const SheetPaper &paper)
{
    switch (paper.kind) {
    case PaperKind::A4: return QPageSize(QPageSize::A4);
    case PaperKind::A5: return QPageSize(QPageSize::A5);
    case PaperKind::A6: return QPageSize(QPageSize::A6);
    case PaperKind::Letter: return QPageSize(QPageSize::Letter);
    case PaperKind::Legal: return QPageSize(QPageSize::Legal);
    case PaperKind::Custom:
    case PaperKind::Roll: break;
    }
    return QPageSize(QSizeF(paper.width, paper.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// One target shared by the whole process, returned by reference so that callers can change it. A
// PrinterDocument copies it on construction, so later changes reach only documents made
// afterwards.
PrintTarget &currentPrintTarget()
{
    static PrintTarget t;
    return t;
}

// The A4 size given to the base is a placeholder that updateArea replaces. The offsets must be
// loaded first, since a PDF target takes its area and origin from them.
PrinterDocument::PrinterDocument(const PrintTarget &target, UserPrompts *prompts)
    : PainterSurface(nullptr, SpoolDpi, SpoolDpi, QSizeF(210, 297)), m_target(target), m_prompts(prompts)
{
    SettingsStore::loadOffsets(&m_pdfTop, &m_pdfLeft);
    updateArea();
}

PrinterDocument::~PrinterDocument()
{
    // Pages that were only handed over, with no painter active, count as an open document too and
    // go the same way.
    if (documentOpen())
        KillDoc();
}

bool PrinterDocument::setTarget(const PrintTarget &target)
{
    if (documentOpen())
        return false;
    m_target = target;
    updateArea();
    return true;
}

void PrinterDocument::setOffsets(double left, double top)
{
    m_pdfLeft = left;
    m_pdfTop = top;
    // While a document is open the new offsets are only stored. They take effect when updateArea
    // runs next, at the latest when drawingPainter opens a spool.
    if (!documentOpen())
        updateArea();
}

QString PrinterDocument::defaultPrinterName()
{
#ifdef HAVE_CUPS
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests(&dests);
    QString name;
    // An entry with an instance is a named set of options on a queue, so only the plain entry is
    // taken as the default.
    for (int i = 0; i < n; ++i)
        if (dests[i].is_default && !dests[i].instance)
            name = QString::fromUtf8(dests[i].name);
    if (name.isEmpty() && n > 0)
        name = QString::fromUtf8(dests[0].name); // no default chosen: the first queue
    // The names belong to the list, so they are copied into a QString before it is freed.
    cupsFreeDests(n, dests);
    return name;
#else
    QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        const QStringList all = QPrinterInfo::availablePrinterNames();
        if (!all.isEmpty())
            name = all.first();
    }
    return name;
#endif
}

// A PDF path wins over a printer name. With neither set, the system's default printer is looked up
// on each call, so the answer can change between layout and EndDoc.
PrinterDocument::Route PrinterDocument::route() const
{
    if (!m_target.pdfPath.isEmpty())
        return Route::PdfFile;
    if (!m_target.printerName.isEmpty())
        return Route::Printer;
    return defaultPrinterName().isEmpty() ? Route::NoPrinter : Route::Printer;
}

QString PrinterDocument::printerName() const
{
    if (!m_target.pdfPath.isEmpty())
        return {};
    return m_target.printerName.isEmpty() ? defaultPrinterName() : m_target.printerName;
}

QString PrinterDocument::DeviceName() const
{
    switch (route()) {
    case Route::PdfFile: return QStringLiteral("PDF: ") + QFileInfo(m_target.pdfPath).fileName();
    case Route::NoPrinter: return QStringLiteral("PDF");
    case Route::Printer: break;
    }
    return printerName();
}

// An empty printer name stands for a PDF page. Although const, this also sets m_media, which
// submitToPrinter later passes to the queue; it is cleared first so that no name from an earlier
// layout survives.
QPageLayout PrinterDocument::layoutFor(const QString &printer) const
{
    const QPageLayout::Orientation o = m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout a4(QPageSize(QPageSize::A4), o, QMarginsF(), QPageLayout::Millimeter);
    m_media.clear();
    if (printer.isEmpty()) {
        a4.setPageSize(pageSizeOf(m_paper));
        // A PDF: the printable area begins at the printer offsets, so labels lie
        // on the page where they lie on the sheet. Negative offsets draw nothing extra.
        a4.setMinimumMargins(QMarginsF());
        a4.setMargins(QMarginsF(std::max(0.0, m_pdfLeft), std::max(0.0, m_pdfTop), 0, 0));
        return a4;
    }
    QSizeF size;
    QMarginsF margins;
#ifdef HAVE_CUPS
    // A sheet other than A4 on the printer's media of its size, when it has one.
    if (!(m_paper == SheetPaper{}) && !m_paper.isRoll()) {
        cups_dest_t *dests = nullptr;
        const int n = cupsGetDests(&dests);
        const QByteArray name = printer.toUtf8();
        if (cups_dest_t *dest = cupsGetDest(name.constData(), nullptr, n, dests)) {
            if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
                cups_size_t s;
                // CUPS counts in hundredths of a millimetre: a sheet 148 mm wide is asked for as
                // 14800. If nothing fits, size stays empty and the queue's default media is used
                // below.
                if (cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info, int(std::lround(m_paper.width * 100)),
                                           int(std::lround(m_paper.height * 100)), 0, &s)
                    && s.width > 0 && s.length > 0) {
                    m_media = s.media;
                    // Hundredths of a millimetre.
                    size = QSizeF(s.width / 100.0, s.length / 100.0);
                    margins = QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0);
                }
                cupsFreeDestInfo(info);
            }
        }
        cupsFreeDests(n, dests);
    }
#endif
    if (size.isEmpty()) {
        // A4 and a roll go on the queue's default media; the job names it, so that the
        // user's own choice for the queue holds as in lp.
        const QueueMedia q = queueMedia(printer);
        size = q.sizeMm;
        margins = q.marginsMm;
        m_media = q.name.toUtf8();
    }
    // Nothing is known about the queue's paper: the fallback is A4 in the current orientation with
    // no margins, whatever m_paper says.
    if (size.isEmpty())
        return a4;
    // Exactly: a fuzzy match stands a label wider than high on its side.
    const QPageSize ps(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Landscape turns the paper a quarter to the left: the top edge becomes the left one.
    const QMarginsF m = o == QPageLayout::Landscape
        ? QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left())
        : margins;
    // The margins are already turned here: upright left 3, top 5, right 4, bottom 6 become left 5,
    // top 4, right 6, bottom 3 in landscape.
    QPageLayout result(ps, o, QMarginsF(), QPageLayout::Millimeter);
    result.setMinimumMargins(QMarginsF());
    result.setMargins(m);
    return result;
}

void PrinterDocument::updateArea()
{
    // A missing printer is laid out like a PDF, because EndDoc then writes a file as well.
    const bool toPdf = route() != Route::Printer;
    m_layout = layoutFor(toPdf ? QString() : printerName());
    if (toPdf) {
        // The area begins at the offsets even when they are negative or beyond the
        // page, which no page margin can express: labels stay where the sheet puts them.
        const QSizeF paper = m_layout.fullRect(QPageLayout::Millimeter).size();
        // On upright A4 with both offsets at 6 the area is 204 by 291 mm from (6, 6). With a left
        // offset of -2 it is 212 mm wide and begins 2 mm outside the page.
        setArea(QSizeF(paper.width() - m_pdfLeft, paper.height() - m_pdfTop));
        setOrigin(m_pdfLeft, m_pdfTop);
        return;
    }
    const QRectF paint = m_layout.paintRect(QPageLayout::Millimeter);
    setArea(paint.size());
    // The spool page is the whole paper; drawing starts at the printable area.
    setOrigin(paint.left(), paint.top());
}

double PrinterDocument::ScaleWidth() const { return PainterSurface::ScaleWidth(); }
double PrinterDocument::ScaleHeight() const { return PainterSurface::ScaleHeight(); }

QueueMedia PrinterDocument::printerMedia() const
{
    return route() == Route::Printer ? queueMedia(printerName()) : QueueMedia{};
}

double PrinterDocument::codeDotMm() const { return printerMedia().dotMm(); }

bool PrinterDocument::setPaper(const SheetPaper &paper)
{
    if (documentOpen())
        return false;
    m_paper = paper;
    updateArea();
    return true;
}

bool PrinterDocument::setOrientation(int orientation)
{
    // Only 1 (portrait) and 2 (landscape) are accepted; layoutFor treats whatever is not 2 as
    // portrait.
    if (documentOpen() || (orientation != 1 && orientation != 2))
        return false;
    m_orientation = orientation;
    updateArea();
    return true;
}

// Returns the painter for the current page, opening the spool or beginning a due page first. A
// null result means nothing can be drawn; the failure is remembered in a flag, so later drawing
// calls do not try again and EndDoc can report it.
QPainter *PrinterDocument::drawingPainter()
{
    if (m_painter) {
        if (m_pageFailed)
            return nullptr;
        if (m_pagePending) {
            m_pagePending = false;
            // The spool grows page by page: a full disk ends the job, not the machine.
            if (spoolDiskFull(m_spoolPath)) {
                m_error = spoolFullText();
                m_pageFailed = true;
                m_noRoom = true;
                return nullptr;
            }
            if (!m_writer->newPage()) {
                m_error = QStringLiteral("Eine neue Seite konnte nicht begonnen werden.");
                m_pageFailed = true;
                return nullptr;
            }
            // Counted only once the page exists, because sealSpool and joinPages work out the
            // spool's length from m_pages.
            ++m_pages;
        }
        return m_painter;
    }
    if (m_openFailed)
        return nullptr; // said once; EndDoc reports it
    // Reached for the first drawing of a document, and again after sealSpool has closed the
    // previous spool in the middle of one.
    m_error.clear();
    updateArea();
    removeStaleSpools();
    QTemporaryFile tmp(spoolTemplate());
    // The file has to outlive this object, which only reserves a unique name. From here on
    // m_spoolPath keeps track of it and whoever finishes the document removes it.
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        m_error = QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
        m_openFailed = true;
        return nullptr;
    }
    m_spoolPath = tmp.fileName();
    tmp.close();
    keepPdfPageBuffers();
    m_writer = std::make_unique<QPdfWriter>(m_spoolPath);
    m_writer->setResolution(SpoolDpi);
    m_writer->setCreator(QStringLiteral("VELLORA"));
    m_writer->setTitle(QStringLiteral("Label"));
    // The writer gets the paper without margins, since it would otherwise start drawing at the
    // margin and the origin set by updateArea would shift everything a second time. The layout
    // must be set before begin to hold for the first page.
    QPageLayout whole = m_layout;
    whole.setMinimumMargins(QMarginsF());
    whole.setMargins(QMarginsF());
    m_writer->setPageLayout(whole);
    m_painterObj = std::make_unique<QPainter>();
    if (!m_painterObj->begin(m_writer.get())) {
        m_painterObj.reset();
        m_writer.reset();
        QFile::remove(m_spoolPath);
        m_spoolPath.clear();
        m_error = QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
        m_openFailed = true;
        return nullptr;
    }
    m_painterObj->setRenderHint(QPainter::Antialiasing, true);
    // Set only after begin has succeeded, because a non-null m_painter is what marks a document as
    // open.
    m_painter = m_painterObj.get();
    setPainter(m_painter);
    // The new spool already has its first page: after three joined pages this one is page 4.
    m_pages = m_joined.pageCount() + 1;
    m_pagePending = false;
    return m_painter;
}

// Several calls in a row still give one new page, since only a flag is set. Without a painter the
// call does nothing, as the next drawing opens a spool that starts on a fresh page.
void PrinterDocument::NewPage()
{
    // The next drawing begins the page, so EndDoc right after adds no blank one.
    if (m_painter)
        m_pagePending = true;
}

PartLayout PrinterDocument::partLayout() const
{
    PartLayout l;
    l.page = m_layout;
    // The margins are zeroed for the same reason as in the spool: the offset travels separately in
    // l.origin.
    l.page.setMinimumMargins(QMarginsF());
    l.page.setMargins(QMarginsF());
    l.dpi = SpoolDpi;
    l.area = QSizeF(ScaleWidth(), ScaleHeight());
    l.origin = origin();
    return l;
}

void PrinterDocument::sealSpool()
{
    if (!m_painter)
        return;
    closeSpool();
    // The spool holds only the pages not joined yet: with m_pages at 5 and 2 joined, it adds 3.
    // Clearing the path afterwards makes the next drawing's spool a separate file.
    m_joined.addWholeFile(m_spoolPath, m_pages - m_joined.pageCount());
    m_spoolPath.clear();
}

void PrinterDocument::appendPages(PdfPageList &pages)
{
    // Sealing first keeps the order: pages drawn here so far come before those taken over.
    sealSpool();
    m_joined.takeFrom(pages);
    m_pages = m_joined.pageCount();
}

void PrinterDocument::failPages(bool noRoom)
{
    m_pageFailed = true;
    // Once set, the lack of room is not undone by a later failure of another kind. It decides
    // whether EndDoc discards everything or still hands on the pages there are.
    m_noRoom = m_noRoom || noRoom;
}

bool PrinterDocument::joinPages()
{
    // Empty when the last pages came through appendPages and nothing was drawn after them.
    // Otherwise the closed spool goes last, behind the pages joined before it.
    if (!m_spoolPath.isEmpty())
        m_joined.addWholeFile(m_spoolPath, m_pages - m_joined.pageCount());
    m_spoolPath.clear();
    QTemporaryFile tmp(spoolTemplate());
    tmp.setAutoRemove(false);
    bool ok = tmp.open();
    const QString joined = tmp.fileName();
    tmp.close();
    if (!ok)
        m_error = QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
    else
        ok = m_joined.join(joined, &m_error);
    // The list is given up whether or not the join worked, so a failed join cannot be repeated;
    // EndDoc only reports it.
    m_joined.discard();
    if (!ok) {
        QFile::remove(joined);
        return false;
    }
    m_spoolPath = joined;
    return true;
}

void PrinterDocument::closeSpool()
{
    // The painter must end before the writer is destroyed, because it still paints on it and
    // ending it completes the PDF. The base class is then given null so that it does not keep a
    // dangling pointer.
    if (m_painterObj)
        m_painterObj->end();
    m_painterObj.reset();
    m_writer.reset();
    m_painter = nullptr;
    setPainter(nullptr);
    m_pagePending = false;
}

void PrinterDocument::KillDoc()
{
    CurrentX = CurrentY = 0; // the next document starts at the top of its page
    m_openFailed = false;
    m_pageFailed = false;
    m_noRoom = false;
    // The writer must let go of the spool before the file is removed.
    closeSpool();
    if (!m_spoolPath.isEmpty())
        QFile::remove(m_spoolPath);
    m_spoolPath.clear();
    m_joined.discard();
    m_pages = 0;
}

static QString documentsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QDir().mkpath(dir);
    return dir;
}

// A second file within the same second gets "-2" after the time stamp, the next one "-3", so no
// existing file is chosen.
static QString freshPdfName(const QString &folder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + QStringLiteral("/Label-") + stamp + QStringLiteral(".pdf");
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = folder + QStringLiteral("/Label-%1-%2.pdf").arg(stamp).arg(i);
    return path;
}

QString PrinterDocument::checkPdfTarget(const QStringList &inputs) const
{
    if (m_target.pdfPath.isEmpty())
        return QString();
    OutputFile out(m_target.pdfPath);
    out.setInputs(m_inputs + inputs);
    return out.check();
}

// Copies the spool to dest and removes it only after the commit has succeeded. On failure the file
// and m_spoolPath stay, so that keepSpoolInDocuments can try another place.
bool PrinterDocument::moveSpoolTo(const QString &dest, OutputName name)
{
    const QString shown = dest == QLatin1String("-") ? QStringLiteral("(Standardausgabe)") : dest;
    // Written beside the destination and put in place whole: a failure leaves the old file.
    OutputFile out(dest, name);
    out.setInputs(m_inputs);
    QFile in(m_spoolPath);
    bool ok = out.open();
    if (ok && !in.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Die Druckdatei konnte nicht gelesen werden.");
        return false;
    }
    // Copies in pieces of 1 MiB, so a long job is not held in memory whole. An empty read can mean
    // the end or an error, which is why the error is checked after the loop.
    for (QByteArray chunk; ok && !(chunk = in.read(1 << 20)).isEmpty();)
        ok = out.write(chunk);
    if (ok && in.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Die Druckdatei konnte nicht gelesen werden.");
        return false;
    }
    if (!ok || !out.commit()) {
        m_error = QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden: %2").arg(shown, out.errorString());
        return false;
    }
    in.close();
    QFile::remove(m_spoolPath);
    // A non-empty value also tells EndDoc that the pages have reached a destination.
    m_lastOutput = out.isStdout() ? dest : QFileInfo(dest).absoluteFilePath();
    return true;
}

QString PrinterDocument::unusedPdfName(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return path;
    const QString suffix = fi.suffix();
    // Only the last suffix is split off: "a.b.pdf" becomes "a.b-2.pdf", and a plain "a" becomes
    // "a-2".
    const QString stem = fi.dir().filePath(suffix.isEmpty() ? fi.fileName() : fi.completeBaseName());
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString candidate;
    for (int n = 2;; ++n) {
        candidate = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(ext);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool PrinterDocument::writeChosenPdf()
{
    // An existing file is not replaced but gets a numbered neighbour. OutputName tells the writer
    // whether the name is the chosen one or was made here.
    const QString dest = unusedPdfName(m_target.pdfPath);
    if (!moveSpoolTo(dest, dest == m_target.pdfPath ? OutputName::Chosen : OutputName::Made))
        return false;
    if (m_prompts)
        m_prompts->message(QStringLiteral("Label drucken"),
                           QStringLiteral("Der Druck wurde in die Datei\r\n") + m_lastOutput
                               + QStringLiteral("\r\ngeschrieben."),
                           MsgIcon::Information);
    return true;
}

bool PrinterDocument::repeatPages(int times)
{
    PdfPageList list;
    const int file = list.addFile(m_spoolPath);
    // Repeats each page before going on to the next: pages A and B three times give A A A B B B,
    // the order that uncollated copies have.
    for (int p = 0; p < m_pages; ++p)
        for (int t = 0; t < times; ++t)
            list.addPages(file, p, 1);
    QTemporaryFile tmp(spoolTemplate());
    tmp.setAutoRemove(false);
    const bool opened = tmp.open();
    const QString repeated = tmp.fileName();
    tmp.close();
    QString why;
    if (!opened || !list.join(repeated, &why)) {
        list.release(); // the spool stays for the user
        QFile::remove(repeated);
        m_error = opened ? why : QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
        return false;
    }
    list.discard();
    // m_pages stays as it was, so pageCount goes on reporting the drawn pages and not the copies.
    m_spoolPath = repeated;
    return true;
}

bool PrinterDocument::submitToPrinter(const QString &printer)
{
    // A queue that makes fewer copies itself gets each page as often as asked.
    const QueueMedia q = m_copies > 1 ? queueMedia(printer) : QueueMedia{};
    // With 3 copies and a limit of 1, the file itself gets each page three times and is sent once.
    // A limit of 0 leaves the copies to the queue.
    const bool pagesRepeated = q.maxCopies > 0 && q.maxCopies < m_copies;
    if (pagesRepeated && !repeatPages(m_copies))
        return false;
    const QByteArray file = QFile::encodeName(m_spoolPath);
    const QByteArray name = printer.toUtf8();
#ifdef HAVE_CUPS
    cups_option_t *options = nullptr;
    int n = 0;
    // Without this the queue may scale the page to fit, and labels would miss their places on the
    // sheet.
    n = cupsAddOption("print-scaling", "none", n, &options);
    if (!m_media.isEmpty())
        n = cupsAddOption("media", m_media.constData(), n, &options);
    const QByteArray copies = QByteArray::number(m_copies);
    if (m_copies > 1 && !pagesRepeated) {
        // Each label (page) its number of times in a row, as a label printer counts.
        n = cupsAddOption("copies", copies.constData(), n, &options);
        n = cupsAddOption("collate", "false", n, &options);
    }
    // A positive number is the job's id, so success means that the queue took the job, not that it
    // has been printed.
    const int job = cupsPrintFile(name.constData(), file.constData(), "Label", n, options);
    cupsFreeOptions(n, options);
    if (job > 0)
        return true;
    m_error = withOriginal(QStringLiteral("Der Druckauftrag konnte nicht an den Drucker %1 übergeben werden.")
                               .arg(quotedValue(printer)),
                           QString::fromUtf8(cupsLastErrorString()));
    return false;
#else
    QProcess lp;
    // The arguments go to lp without a shell, so spaces in the printer name or path need no
    // quoting, and "--" keeps the path from being read as an option. The wait below ends after 60
    // seconds and then counts as a failure.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-n"),
                                    QString::number(pagesRepeated ? 1 : m_copies),
                                    QStringLiteral("-o"), QStringLiteral("collate=false"), QStringLiteral("-o"),
                                    QStringLiteral("print-scaling=none"), QStringLiteral("--"), m_spoolPath});
    if (lp.waitForFinished(60000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0)
        return true;
    m_error = withOriginal(QStringLiteral("Der Druckauftrag konnte nicht an den Drucker %1 übergeben werden.")
                               .arg(quotedValue(printer)),
                           QString::fromLocal8Bit(lp.readAllStandardError()));
    return false;
#endif
}

bool PrinterDocument::EndDoc()
{
    CurrentX = CurrentY = 0; // the next document starts at the top of its page
    if (m_openFailed) {
        // Drawing went nowhere: that is no success.
        m_openFailed = false;
        return false;
    }
    m_error.clear();
    if (!documentOpen())
        return true; // nothing was drawn: nothing to hand on
    // Kept for the end of the method, since the member is reset here for the next document.
    const bool pageFailed = m_pageFailed;
    m_pageFailed = false;
    closeSpool();
    // Joining writes another file, so it is not tried when the disk is already full.
    if (!m_noRoom && !m_joined.isEmpty() && !joinPages()) {
        const QString why = m_error;
        KillDoc();
        m_error = why;
        return false;
    }
    if (m_noRoom) {
        // Nothing half-printed goes out; the spool would only fill the disk further.
        KillDoc();
        m_error = spoolFullText(); // said when the disk filled, but cleared above
        return false;
    }
    // Cleared before the hand-over so that the check further down can tell whether this document
    // was written anywhere.
    m_lastOutput.clear();
    bool ok = false;
    switch (route()) {
    case Route::PdfFile:
        ok = m_target.pdfChosenByUser ? writeChosenPdf() : moveSpoolTo(m_target.pdfPath, OutputName::Chosen);
        break;
    case Route::NoPrinter: {
        const QString dest = freshPdfName(documentsFolder());
        ok = moveSpoolTo(dest, OutputName::Made);
        if (ok && m_prompts)
            m_prompts->message(QStringLiteral("Label drucken"),
                               QStringLiteral("Es ist kein Drucker eingerichtet. Die Label wurden in die Datei\r\n")
                                   + m_lastOutput + QStringLiteral("\r\ngedruckt."),
                               MsgIcon::Information);
        break;
    }
    case Route::Printer: {
        const QString printer = printerName();
        ok = submitToPrinter(printer);
        if (ok) {
            QFile::remove(m_spoolPath);
        } else {
            // Keep the labels: put them where the user finds them.
            keepSpoolInDocuments();
        }
        break;
    }
    }
    // The pages that exist have gone out, but the caller must still learn that the document is
    // incomplete.
    if (ok && pageFailed) {
        ok = false;
        m_error = QStringLiteral("Eine neue Seite konnte nicht begonnen werden; es fehlen Label.");
    }
    // The spool still exists and was written nowhere, as after a failed write to the chosen PDF:
    // it is put in the documents folder.
    if (!ok && QFileInfo::exists(m_spoolPath) && m_lastOutput.isEmpty())
        keepSpoolInDocuments();
    // Only the name is dropped. If the file could not be moved it stays on disk, and m_error tells
    // the user where.
    m_spoolPath.clear();
    if (!ok && m_error.isEmpty())
        m_error = QStringLiteral("Der Druck konnte nicht abgeschlossen werden.");
    return ok;
}

// The first error is saved because moveSpoolTo overwrites m_error when it fails. The user gets the
// original reason followed by the place where the labels are now.
void PrinterDocument::keepSpoolInDocuments()
{
    // The spool folder is cleared by later jobs: the labels go where the user finds them.
    const QString why = m_error;
    const QString dest = freshPdfName(documentsFolder());
    if (moveSpoolTo(dest, OutputName::Made)) {
        m_error = why + QStringLiteral("\r\nDie Label liegen in der Datei ") + m_lastOutput + QStringLiteral(".");
    } else {
        m_error = why + QStringLiteral("\r\nDie Druckdatei bleibt erhalten: ") + m_spoolPath;
    }
}
