// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keeps the pointer inside the visible part of the label while an element is
// dragged. Qt has no call for it. On X11 the pointer is grabbed and confined to
// an invisible window over that part where the server lets us (a new element
// put on the mouse); while a button is held the server keeps its own grab.
// Wherever the system does not hold the pointer (that case, and Wayland, which
// cannot confine one), every pointer position of a drag is brought into the
// rectangle, so the dragged element stays inside, and the pointer is warped
// back where the system allows it.

#include <QObject>
#include <QPoint>
#include <QRect>

class LabelView;

class PointerConfinement : public QObject {
    Q_OBJECT
public:
    explicit PointerConfinement(LabelView &view, QObject *parent = nullptr);
    ~PointerConfinement() override;

    // Computes the visible part of the label on the screen, keeps it and confines the pointer to it.
    QRect ConfineCursor();
    void release();
    bool isActive() const { return m_active; }
    // The windowing system itself holds the pointer in the rectangle (X11).
    bool isHeldBySystem() const { return m_systemWindow != 0; }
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
    bool holdBySystem(const QRect &global);
    void releaseSystemHold();

    LabelView &m_view;
    QRect m_rect;
    bool m_active = false;
    unsigned m_systemWindow = 0; // X11: the window the pointer is confined to
};
