// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows metafiles (WMF), placeable (with the Aldus header) and plain. libwmf's
// player reads the records; a small device layer turns its drawing calls into a
// list of vector steps that is replayed onto any QPainter, so a logo stays a
// vector drawing on the printer and in a PDF.

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

struct WmfStep;

class WmfDrawing {
public:
    WmfDrawing();
    ~WmfDrawing();
    WmfDrawing(const WmfDrawing &) = delete;
    WmfDrawing &operator=(const WmfDrawing &) = delete;

    // The picture's own size in millimetres, from the metafile's bounds and units.
    QSizeF sizeMm() const { return m_sizeMm; }
    // The part of the player's coordinate space that is the picture.
    QRectF frame() const { return m_frame; }
    // Number of drawing steps kept (what the player could draw).
    int stepCount() const;
    // Records the player could not take and that were left out.
    int skippedRecords() const { return m_skipped; }

    // Draws the picture scaled into target (painter coordinates), clipped to it.
    void paint(QPainter &p, const QRectF &target) const;

private:
    friend class WmfRecorder;
    friend std::shared_ptr<const WmfDrawing> parseWindowsMetafile(const QByteArray &, QString *);
    std::vector<WmfStep> m_steps;
    QSizeF m_sizeMm;
    QRectF m_frame;
    int m_skipped = 0;
};

// True when the bytes begin like a metafile (placeable key, or a plain header).
bool isWindowsMetafile(const QByteArray &head);

// Reads a whole metafile. Null and a German reason when it cannot be loaded;
// damaged or hostile files fail within fixed bounds of time and memory.
std::shared_ptr<const WmfDrawing> parseWindowsMetafile(const QByteArray &data, QString *error);

// Largest metafile file taken, in bytes.
inline constexpr qint64 kMaxMetafileBytes = 32 * 1024 * 1024;
