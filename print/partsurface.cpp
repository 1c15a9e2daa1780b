// SPDX-License-Identifier: GPL-2.0-or-later
#include "partsurface.h"

#include "spoolfolder.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Qt's PDF writer takes two 16 MB buffers for every page it compresses and
// frees them again. By default glibc hands that memory back to the kernel each
// time and faults it in anew on the next page, a tenth of the printing time.
// Kept in the heap, only the few pages actually written stay resident.
void keepPdfPageBuffers()
{
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)once;
#endif
}


PartSurface::PartSurface(const PartLayout &layout)
    : PainterSurface(nullptr, layout.dpi, layout.dpi, layout.area), m_layout(layout)
{
    setOrigin(layout.origin.x(), layout.origin.y());
}

PartSurface::~PartSurface()
{
    if (m_painter)
        discard();
}

QPainter *PartSurface::drawingPainter()
{
    if (!m_error.isEmpty())
        return nullptr;
    if (m_painter) {
        if (m_pagePending) {
            m_pagePending = false;
            // Parts grow as the spool does: a full disk ends the job, not the machine.
            if (spoolDiskFull(m_path)) {
                m_error = spoolFullText();
                m_noRoom = true;
                return nullptr;
            }
            if (!m_writer->newPage()) {
                m_error = QStringLiteral("Eine neue Seite konnte nicht begonnen werden.");
                return nullptr;
            }
            ++m_pages;
        }
        return m_painter;
    }
    // Named as spools are, so a part left by a killed job goes with them.
    QTemporaryFile tmp(spoolTemplate());
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        m_error = QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
        return nullptr;
    }
    m_path = tmp.fileName();
    tmp.close();
    keepPdfPageBuffers();
    m_writer = std::make_unique<QPdfWriter>(m_path);
    m_writer->setResolution(int(m_layout.dpi));
    m_writer->setCreator(QStringLiteral("VELLORA"));
    m_writer->setTitle(QStringLiteral("Label"));
    m_writer->setPageLayout(m_layout.page);
    m_painterObj = std::make_unique<QPainter>();
    if (!m_painterObj->begin(m_writer.get())) {
        m_painterObj.reset();
        m_writer.reset();
        QFile::remove(m_path);
        m_path.clear();
        m_error = QStringLiteral("Die Druckdatei konnte nicht angelegt werden.");
        return nullptr;
    }
    m_painterObj->setRenderHint(QPainter::Antialiasing, true);
    m_painter = m_painterObj.get();
    setPainter(m_painter);
    m_pages = 1;
    return m_painter;
}

bool PartSurface::finish()
{
    const bool ended = !m_painterObj || m_painterObj->end();
    m_painterObj.reset();
    m_writer.reset();
    m_painter = nullptr;
    setPainter(nullptr);
    if (!ended && m_error.isEmpty())
        m_error = QStringLiteral("Die Druckdatei konnte nicht geschrieben werden.");
    return m_error.isEmpty();
}

void PartSurface::discard()
{
    finish();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
