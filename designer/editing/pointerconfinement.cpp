// SPDX-License-Identifier: GPL-2.0-or-later
#include "pointerconfinement.h"

#include "labelview.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#ifdef HAVE_XCB
#include <xcb/xcb.h>
#endif

#ifdef HAVE_XCB
namespace {

// Holds the pointer on the visible label by two means: an X11 grab confined to a window of its
// own, and clamping of points to m_rect. ConfineCursor computes m_rect, sets m_active and tries
// the grab; release() ends both. confine() and keepInside() look only at m_active and m_rect, so
// they work whether or not the grab succeeded. Without an X11 connection, clamping is all there
// is.
xcb_connection_t *x11Connection()
{
    if (const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

} // namespace
#endif

PointerConfinement::PointerConfinement(LabelView &view, QObject *parent) : QObject(parent), m_view(view) {}

// The grab and its window live in the X server and not in Qt's object tree, so they have to be
// given back here.
PointerConfinement::~PointerConfinement() { releaseSystemHold(); }

static QRect screenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Left and top edges that are pulled in land one pixel inside the paper, right and bottom edges
// exactly on its border. A label from 50 to 399 on a paper from 100 to 299 gives 101 to 299. If
// the two do not meet, the edges cross and the result is invalid, which ConfineCursor tests.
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
    if (m_active)
        holdBySystem(m_rect);
    return m_rect;
}

void PointerConfinement::release()
{
    m_active = false;
    releaseSystemHold();
}

bool PointerConfinement::holdBySystem(const QRect &global)
{
    // A repeated call must drop the earlier window first, or its id would be overwritten and the
    // window could not be destroyed.
    releaseSystemHold();
#ifdef HAVE_XCB
    xcb_connection_t *c = x11Connection();
    QWidget *top = m_view.picLbl()->window();
    if (!c || !top->windowHandle())
        return false;
    // An input-only child of the window over the rectangle, selecting no events, so
    // everything still reaches the window; the grab confines the pointer to it.
    const qreal dpr = top->devicePixelRatioF();
    // X11 counts device pixels and positions relative to the parent window, while Qt's coordinates
    // are scaled. At a ratio of 1.5 a width of 200 becomes 300.
    const QPoint at = top->mapFromGlobal(global.topLeft()) * dpr;
    const QSize size = global.size() * dpr;
    const auto parent = xcb_window_t(top->winId());
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, std::int16_t(at.x()), std::int16_t(at.y()),
                      std::uint16_t(qMax(1, size.width())), std::uint16_t(qMax(1, size.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The window must be mapped before the grab, because the server refuses to confine the pointer
    // to one that is not viewable.
    xcb_map_window(c, w);
    const std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
        | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(c, 1, parent, mask, XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC, w, XCB_NONE, XCB_CURRENT_TIME);
    // Waits for the server's answer. The reply is null on an error, and its status is not success
    // when, for example, another client holds the pointer. It is allocated by xcb and has to be
    // freed.
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(c, cookie, nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    if (!held) {
        xcb_destroy_window(c, w);
        xcb_flush(c);
        return false;
    }
    xcb_flush(c);
    // Set only once the grab has succeeded, which is what isHeldBySystem() relies on.
    m_systemWindow = w;
    return true;
#else
    (void)global;
    return false;
#endif
}

void PointerConfinement::releaseSystemHold()
{
    if (!m_systemWindow)
        return;
#ifdef HAVE_XCB
    if (xcb_connection_t *c = x11Connection()) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_destroy_window(c, m_systemWindow);
        // xcb buffers its requests; without the flush the pointer could stay held until something
        // else is sent.
        xcb_flush(c);
    }
#endif
    m_systemWindow = 0;
}

QPoint PointerConfinement::confine(QPoint global) const
{
    if (!m_active)
        return global;
    // Both ends belong to the rectangle: with x from 101 to 299, a point at 350 comes back as 299.
    return QPoint(qBound(m_rect.left(), global.x(), m_rect.right()), qBound(m_rect.top(), global.y(), m_rect.bottom()));
}

QPoint PointerConfinement::keepInside(QPoint global)
{
    const QPoint inside = confine(global);
    // Moving the cursor brings a new move event, so it is skipped when the cursor already stands
    // at the confined point.
    if (inside != global && inside != QCursor::pos())
        QCursor::setPos(inside);
    return inside;
}
