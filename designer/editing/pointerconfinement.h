#pragma once
// Keeps the pointer inside the visible part of the label while an element is
// dragged. Qt has no call that confines the pointer to a rectangle, and some
// windowing systems (Wayland) do not let a program move it; so every pointer
// position of a drag is brought into the rectangle (the dragged element stays
// inside), and the pointer is warped back where the system allows it.

#include <QObject>
#include <QPoint>
#include <QRect>

class LabelView;

class PointerConfinement : public QObject {
    Q_OBJECT
public:
    explicit PointerConfinement(LabelView &view, QObject *parent = nullptr);

    // Computes the visible part of the label on the screen, keeps it and confines the pointer to it.
    QRect ConfineCursor();
    void release();
    bool isActive() const { return m_active; }
    // Screen pixels, as last computed by ConfineCursor.
    QRect VisibleLabelRect() const { return m_rect; }

    // The screen point brought into the rectangle (unchanged while not confined).
    QPoint confine(QPoint global) const;
    // Warps the pointer back into the rectangle if it left it; returns the confined point.
    QPoint keepInside(QPoint global);

    // The rectangle for a label and paper area on the screen: the label's
    // edges, each taken in to the paper area's where the label reaches beyond it.
    static QRect visibleRect(const QRect &label, const QRect &paper);

private:
    LabelView &m_view;
    QRect m_rect;
    bool m_active = false;
};
