#include "labelpreview.h"

#include "elementdraw.h"
#include "labeldocument.h"
#include "paintersurface.h"

#include <QPaintEvent>
#include <QPainter>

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
    if (!m_doc.img_BPic.FileName.isEmpty() && !m_doc.img_BPic.picture.isNull())
        drawPictureElement(s, m_doc.img_BPic, 0, 0);
    const double tpp = s.TwipsPerPixelX();
    for (const ElementRef &ref : m_doc.stacking()) {
        switch (ref.kind) {
        case KindFrame:
            if (const auto it = m_doc.lbl_Rahm.constFind(ref.index); it != m_doc.lbl_Rahm.constEnd())
                drawFrameElement(s, *it, 0, 0, frameDrawWidth(*it, tpp));
            break;
        case KindText:
            if (const auto it = m_doc.lbl_Text.constFind(ref.index); it != m_doc.lbl_Text.constEnd())
                drawTextElement(s, *it, it->Caption, it->Left, it->Top);
            break;
        case KindPicture:
            if (const auto it = m_doc.lbl_Bild.constFind(ref.index); it != m_doc.lbl_Bild.constEnd())
                if (!it->picture.isNull())
                    drawPictureElement(s, *it, 0, 0);
            break;
        case KindLine:
            if (const auto it = m_doc.lbl_Line.constFind(ref.index); it != m_doc.lbl_Line.constEnd())
                drawLineElement(s, *it, 0, 0);
            break;
        default:
            break;
        }
    }
}
