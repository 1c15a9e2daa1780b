// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelpreview.h"

#include "labeldocument.h"
#include "labelwalk.h"
#include "paintersurface.h"

#include <QPaintEvent>
#include <QPainter>

// Shows one label at real size on white. fitToLabel fixes the widget's size and paintEvent draws
// the document, both from pixelsPerMm, so drawing and area share one scale. The document is held
// by reference and must outlive the widget.
LabelPreview::LabelPreview(const LabelDocument &doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("piclbl"));
    setAccessibleName(QStringLiteral("Label-Vorschau"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

double LabelPreview::pixelsPerMm() const { return screenPixelsPerMm(); }

void LabelPreview::fitToLabel()
{
    const double ppm = pixelsPerMm();
    // Bounded while still a double, so the cast to int stays in range; 70 mm at 3.78 pixels per mm
    // gives 264.6, rounded up to 265.
    const auto w = qBound(1.0, std::ceil(double(m_doc.sheet.LabelWidth) * ppm), 32000.0);
    const auto h = qBound(1.0, std::ceil(double(m_doc.sheet.LabelHeight) * ppm), 32000.0);
    setFixedSize(int(w), int(h));
}

void LabelPreview::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    const double dpi = pixelsPerMm() * kMmPerInch;
    PainterSurface s(&p, dpi, dpi, QSizeF(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight));
    drawLabelAsShown(m_doc, s); // as the designer shows it
}
