#include "pointerconfinement.h"

#include "labelview.h"

#include <QCursor>
#include <QWidget>

PointerConfinement::PointerConfinement(LabelView &view, QObject *parent) : QObject(parent), m_view(view) {}

static QRect screenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QRect PointerConfinement::visibleRect(const QRect &label, const QRect &paper)
{
    QRect r = label;
    if (r.top() < paper.top())
        r.setTop(paper.top() + 1);
    if (r.left() < paper.left())
        r.setLeft(paper.left() + 1);
    if (r.right() > paper.right())
        r.setRight(paper.right());
    if (r.bottom() > paper.bottom())
        r.setBottom(paper.bottom());
    return r;
}

QRect PointerConfinement::ConfineCursor()
{
    // The scroll container's viewport is what shows of the paper area.
    const QWidget *paper = m_view.cspPaper()->viewport();
    m_rect = visibleRect(screenRect(m_view.picLbl()), screenRect(paper));
    // The pointer is held at its next move: it may still be over the toolbar
    // that put a new element on the mouse.
    m_active = m_rect.isValid();
    return m_rect;
}

void PointerConfinement::release() { m_active = false; }

QPoint PointerConfinement::confine(QPoint global) const
{
    if (!m_active)
        return global;
    return QPoint(qBound(m_rect.left(), global.x(), m_rect.right()), qBound(m_rect.top(), global.y(), m_rect.bottom()));
}

QPoint PointerConfinement::keepInside(QPoint global)
{
    const QPoint inside = confine(global);
    if (inside != global && inside != QCursor::pos())
        QCursor::setPos(inside);
    return inside;
}
