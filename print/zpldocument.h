// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A ZPL II program for label printers: every page is one label, drawn at the
// printer's resolution in black and white and sent as one graphic field
// (^XA ^PW ^LL ^FO0,0^GFA ... ^FS ^PQ ^XZ). The program streams into a device
// label by label; nothing is kept beyond the label being drawn.

#include "pagedocument.h"
#include "paintersurface.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;
class QPainter;

class ZplDocument : public PainterSurface, public PageDocument {
public:
    // dpi: 203, 300 or 600; labelMm: the page, one label; copies: ^PQ of each label.
    ZplDocument(QIODevice &out, int dpi, const QSizeF &labelMm, int copies = 1);
    ~ZplDocument() override;

    bool documentOpen() const override { return m_painter != nullptr; }
    void NewPage() override;
    bool EndDoc() override;
    void KillDoc() override; // the label being drawn is dropped; those written stay written
    QString lastError() const override { return m_error; }

    // The next label's size; kept while a label is being drawn.
    void setLabelSize(const QSizeF &labelMm);
    int labelsWritten() const { return m_labels; }
    QSize dots() const { return m_dots; }

    static bool isSupportedDpi(int dpi) { return dpi == 203 || dpi == 300 || dpi == 600; }

protected:
    QPainter *drawingPainter() override;

private:
    void finishLabel();

    QIODevice &m_out;
    int m_dpi;
    int m_copies;
    QSize m_dots;
    QImage m_page;
    std::unique_ptr<QPainter> m_painter;
    bool m_pagePending = false;
    int m_labels = 0;
    QString m_error;
};

// One label as a ZPL program: the image's dark pixels print.
QByteArray zplLabel(const QImage &label, int copies = 1);
// Rows of a 1-bit image (set bits print) in ZPL's compressed hex form.
QByteArray zplCompressedHex(const QByteArray &bits, int bytesPerRow);
