// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The printer's drawing surface. Pages are spooled into a temporary PDF laid out
// on the printer's paper and printable area; EndDoc hands it to the printing
// system (CUPS) or moves it to the chosen PDF file, KillDoc deletes it. Qt
// cannot take back painted pages, so nothing reaches the printer before EndDoc.

#include "labelprinter.h"
#include "outputfile.h"
#include "pagedocument.h"
#include "paintersurface.h"
#include "partsurface.h"
#include "pdfjoin.h"
#include "printertarget.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QPdfWriter;
class UserPrompts;

// The page size of a paper, upright.
QPageSize pageSizeOf(const SheetPaper &paper);

class PrinterDocument : public PainterSurface, public PageDocument, public JoinedPages {
public:
    // prompts: where the "printed to a file instead" notice goes; may be null.
    explicit PrinterDocument(const PrintTarget &target = currentPrintTarget(), UserPrompts *prompts = nullptr);
    ~PrinterDocument() override; // an open document is thrown away

    // Only while no document is open; false otherwise.
    bool setTarget(const PrintTarget &target) override;
    PrintTarget target() const override { return m_target; }
    // For a PDF target: where the printable area begins on the page, mm.
    // Defaults to the stored BorderLeft / BorderTop.
    void setOffsets(double left, double top) override;
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // Files the job reads: a PDF target that is one of them is refused.
    void addInputs(const QStringList &paths) { m_inputs += paths; }
    // Why the PDF target cannot be written (with these inputs besides the
    // added ones), empty when it can or there is none. Touches nothing.
    QString checkPdfTarget(const QStringList &inputs = {}) const;

    double ScaleWidth() const override;
    double ScaleHeight() const override;
    int Orientation() const override { return m_orientation; }
    bool setOrientation(int orientation) override;
    // Into a PDF the page is the paper. A printer takes its media of that size (its
    // default media for A4 and for a roll, whose label is the printer's media).
    bool setPaper(const SheetPaper &paper) override;
    SheetPaper paper() const { return m_paper; }
    // Copies of every page the printer makes itself (CUPS "copies", uncollated).
    void setCopies(int copies) { m_copies = std::max(1, copies); }
    QueueMedia printerMedia() const override;
    // The printer's dot when its media is a label, mm; 0 for sheets and PDF.
    double codeDotMm() const;
    QString DeviceName() const override;
    bool documentOpen() const override { return m_painter != nullptr || !m_joined.isEmpty(); }
    void NewPage() override;
    bool EndDoc() override;
    void KillDoc() override;
    QString lastError() const override { return m_error; }

    // Pages drawn elsewhere (a job on several cores): the layout to draw them
    // in, whether a page of this document is being drawn, closing what is drawn
    // so far so that such pages follow it, and taking them over (after the pages
    // drawn so far, before any drawn later). EndDoc joins all into one document.
    PartLayout partLayout() const override;
    bool pageInProgress() const override { return m_painter && !m_pagePending; }
    void sealSpool();
    void appendPages(PdfPageList &pages) override;
    void failPages(bool noRoom) override;
    JoinedPages *joinedPages() override { return this; }

    // The whole paper of the current orientation and target, mm.
    QSizeF paperSizeMm() const { return m_layout.fullRect(QPageLayout::Millimeter).size(); }

    // Pages begun in the open (or last ended) document.
    int pageCount() const override { return m_pages; }
    // The PDF file the last EndDoc wrote (PDF target or no printer), else empty.
    QString lastOutputPath() const { return m_lastOutput; }
    // The printer that EndDoc would hand the document to; empty for a PDF.
    QString printerName() const;

    // Name of the printing system's default printer, empty when none is installed.
    static QString defaultPrinterName();

    // path itself when no file has that name, else the first free "name-2.pdf",
    // "name-3.pdf" ... beside it.
    static QString unusedPdfName(const QString &path);

protected:
    QPainter *drawingPainter() override;

private:
    enum class Route { Printer, PdfFile, NoPrinter };
    Route route() const;
    QPageLayout layoutFor(const QString &printer) const;
    void updateArea();
    void closeSpool();
    bool submitToPrinter(const QString &printer);
    bool repeatPages(int times);
    bool moveSpoolTo(const QString &dest, OutputName name);
    void keepSpoolInDocuments();
    bool writeChosenPdf();
    bool joinPages();

    PrintTarget m_target;
    UserPrompts *m_prompts;
    int m_orientation = 1;
    SheetPaper m_paper;
    int m_copies = 1;
    mutable QByteArray m_media; // the printer's media name chosen for the paper; empty: its default
    double m_pdfLeft = 6, m_pdfTop = 6;
    QPageLayout m_layout;

    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painterObj;
    QPainter *m_painter = nullptr;
    QString m_spoolPath;
    bool m_pagePending = false;
    bool m_openFailed = false; // the spool could not be created: EndDoc must not say success
    bool m_noRoom = false;     // the disk filled: EndDoc discards the spool
    bool m_pageFailed = false;
    int m_pages = 0;
    PdfPageList m_joined; // pages before the spool's, when a job drew some elsewhere
    QString m_error, m_lastOutput;
    QStringList m_inputs;
};
