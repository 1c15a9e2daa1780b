// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The label view: corner box, rulers, grey paper area with the scrolling
// container and the label itself. It follows the document's signals; all its
// geometry is in millimetres of the main window's client area.

#include "barcodeencoder.h"
#include "labeldocument.h"
#include "rulers.h"

#include <QPointer>
#include <QRectF>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class DrawingSurface;
class LabelView;
class QScrollBar;

// The label itself (picLbl): white, cross-hair pointer, elements drawn through
// the shared element drawing, overlays invisible.
class LabelCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LabelCanvas(QWidget *parent = nullptr);
    std::function<void(QPainter &)> painter; // set by LabelView
    // Pixels per label mm at the view's zoom; 0: the screen's density.
    double scale = 0;
    // The view it shows, for its accessible children (labelaccessible.h).
    LabelView *owner = nullptr;
    double pixelsPerMm() const;

signals:
    void mousePressed(QPointF mm, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void mouseMoved(QPointF mm, Qt::MouseButtons buttons);
    void mouseReleased(QPointF mm, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// The scrolling container (cspPaper): a viewport showing the label so that
// the label point (HValue, VValue) lies at its top-left corner.
class ScrollContainer : public QWidget {
    Q_OBJECT
public:
    explicit ScrollContainer(QWidget *parent = nullptr);

    QWidget *viewport() const { return m_viewport; }
    void setContent(QWidget *w);

    double VirtualWidth() const { return m_virtualW; }
    double VirtualHeight() const { return m_virtualH; }
    void setVirtualSize(double w, double h);
    double HValue() const;
    double VValue() const;
    void setHValue(double mm);
    void setVValue(double mm);
    double HLargeChange() const { return m_hLarge; }
    double VLargeChange() const { return m_vLarge; }
    void setLargeChanges(double h, double v);
    // Pixels per label mm of the content (the zoomed density).
    void setScale(double pixelsPerMm);

    QScrollBar *hBar() const { return m_h; }
    QScrollBar *vBar() const { return m_v; }

signals:
    void scrolled();
    // Ctrl+wheel: notches up (positive) or down, at a point of the viewport.
    void zoomWheel(double notches, QPointF at);

protected:
    void resizeEvent(QResizeEvent *) override;
    // The wheel scrolls down and up, with Shift (or a sideways wheel) left and right.
    void wheelEvent(QWheelEvent *e) override;

private:
    void relayout();
    void placeContent();

    QWidget *m_viewport;
    QScrollBar *m_h, *m_v;
    QPointer<QWidget> m_content;
    double m_virtualW = 0, m_virtualH = 0, m_hLarge = 1, m_vLarge = 1;
    double m_scale = 0;
};

class LabelView : public QObject {
    Q_OBJECT
public:
    // Builds the view's parts as hidden children of `client`.
    LabelView(LabelDocument &doc, QWidget *client);

    QWidget *picCorner() const { return m_corner; }
    RulerWidget *picHLine() const { return m_hLine; }
    RulerWidget *picVLine() const { return m_vLine; }
    QWidget *picPaper() const { return m_paper; }
    ScrollContainer *cspPaper() const { return m_csp; }
    LabelCanvas *picLbl() const { return m_lbl; }

    // Millimetres <-> pixels at the screen's real size.
    static double ppm();
    static int px(double mm);

    // Zoom in per cent of the real size (25 to 800). `anchor`, a point of the
    // scrolling viewport, keeps the label point under it in place.
    void setZoom(int percent, std::optional<QPointF> anchor = std::nullopt);
    int zoomPercent() const { return m_zoomPercent; }
    // Pixels per label mm at the zoom: the density of the label and of the rulers' length.
    double labelPpm() const { return ppm() * (m_zoomPercent / 100.0); }

    // Geometry of the parts in client mm.
    void placeCorner(QPointF originMm);
    QRectF cornerRectMm() const;
    void setPaperSize(std::optional<double> widthMm, std::optional<double> heightMm);
    QRectF paperRectMm() const;
    void setLabelSize(double widthMm, double heightMm);

    // Printer offsets for the boundary lines.
    void setPrinterOffsets(double borderTop, double borderLeft);

    // Redraws each ruler whose scroll position changed, or both when forced.
    void DrawRulers(bool force);
    // The rulers' pointer marks at the whole millimetre nearest a label point.
    void showPointerOnRulers(QPointF mm);
    void repaintLabel();

    // Elements kept out of sight (a new picture until it is dropped).
    void setElementHidden(const ElementRef &ref, bool hidden);
    bool isElementHidden(const ElementRef &ref) const;

    // The selection mark shpObj (label mm); none hides it.
    void setSelectionMark(std::optional<QRectF> rectMm, int width = 2);
    std::optional<QRectF> selectionMark() const { return m_mark; }
    int selectionMarkWidth() const { return m_markWidth; }

    // The element under a label point: overlays first, then elements front to
    // back; `ignore` (the element being dragged) is looked through.
    ElementRef hitTest(QPointF mm, ElementRef ignore = ElementRef{}) const;

    // Outline of a dragged picture, which moves unseen (label mm); none hides it.
    void setDragOutline(std::optional<QRectF> rectMm);
    // Texts shown with a thin border (the marked texts).
    void setMarkedTexts(const QList<int> &texts);

    // Paints the label's content in label pixels (for the view and for tests).
    void paintLabel(QPainter &p);

    // Drawn after all elements, once for each element shown, in front of all of them
    // (marks of marked texts); in label mm on the surface. Unset: nothing.
    std::function<void(DrawingSurface &, ElementRef)> markElement;

    // For a screen reader listing the elements: the label shown, the current
    // element, and choosing one as a click would. Unset: none is current.
    const LabelDocument &document() const { return m_doc; }
    std::function<ElementRef()> currentElement;
    std::function<void(ElementRef)> selectElement;

signals:
    // Every repaint of the label (the "Obj" status panel follows it).
    void labelRepainted();
    void zoomChanged(int percent);

private:
    void onDocumentChanged();
    void onElementChanged(ElementKind kind, int index);
    // The label pixels an element at these bounds may paint.
    QRect dirtyRect(ElementRef ref, const QRectF &mm) const;
    void updateMarkArea(const std::optional<QRectF> &mm);
    void paintElements(QPainter &p);

    LabelDocument &m_doc;
    QWidget *m_client;
    QWidget *m_corner;
    RulerWidget *m_hLine, *m_vLine;
    QWidget *m_paper;
    ScrollContainer *m_csp;
    LabelCanvas *m_lbl;
    double m_borderTop = 6, m_borderLeft = 6;
    int m_zoomPercent = 100;
    QSizeF m_labelMm{1, 1};
    QSet<ElementRef> m_hidden;
    // Where each element was when it last changed (label mm), so a change repaints only there.
    QHash<ElementRef, QRectF> m_shownAt;
    std::optional<QRectF> m_mark;
    int m_markWidth = 2;
    std::optional<QRectF> m_dragOutline;
    QList<int> m_markedTexts;
    // Symbols of the codes shown, so a repaint does not encode them again.
    BarcodeEncoder m_codes;
    // The value a database code is shown with; the first record is read once per link.
    QString sampleCodeData(const BarcodeObject &code);
    QStringList m_sampleLink;
    QHash<QString, QString> m_sampleRecord;
};
