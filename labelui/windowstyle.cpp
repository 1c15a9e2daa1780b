// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowstyle.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#ifdef HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <cstring>

namespace {

// Motif hint bits, as window managers read them.
constexpr quint32 HintsFunctions = 1u << 0, HintsDecorations = 1u << 1;
constexpr quint32 FuncResize = 1u << 1, FuncMove = 1u << 2, FuncMinimize = 1u << 3, FuncMaximize = 1u << 4,
                  FuncClose = 1u << 5;
constexpr quint32 DecorBorder = 1u << 1, DecorResizeH = 1u << 2, DecorTitle = 1u << 3, DecorMenu = 1u << 4,
                  DecorMinimize = 1u << 5, DecorMaximize = 1u << 6;

#ifdef HAVE_XCB
// Puts hints derived from the window's current flags on the native window. It gives up quietly
// when the X connection or the atom can't be had, leaving the hints already there.
void writeMotifHints(QWidget *w)
{
    // Only an existing native window is touched: winId() below would otherwise create one as a
    // side effect.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !w->testAttribute(Qt::WA_WState_Created))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    // Equal minimum and maximum sizes mean the user can't resize, so no resize function or handle
    // is asked for.
    const bool fixed = w->minimumSize() == w->maximumSize();
    const MotifHints h = motifHintsFor(w->windowFlags(), fixed);
    // The property is five 32-bit items. MotifHints has exactly five 4-byte fields in the
    // property's order, so a field added, moved or widened there breaks this copy.
    quint32 data[5];
    std::memcpy(data, &h, sizeof data);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()), atom->atom, atom->atom, 32, 5, data);
    // xcb only queues the request; the flush sends it now.
    xcb_flush(c);
    // xcb hands over the reply as malloc'd memory that the caller must free.
    std::free(atom);
}
#else
void writeMotifHints(QWidget *) {}
#endif

// Qt writes its own hints when it makes the native window; ours follow before it is mapped.
class HintKeeper : public QObject {
public:
    using QObject::QObject;
    // Returning false lets the widget handle its Show event as usual. The cast holds because
    // makeTitleOnlyWindow installs this filter on widgets only.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            writeMotifHints(static_cast<QWidget *>(o));
        return false;
    }
};

} // namespace

Qt::WindowFlags titleOnlyFlags(TitleOnlyFrame frame)
{
    // CustomizeWindowHint turns Qt's defaults off: only what is named here is asked for.
    const Qt::WindowFlags type = frame == TitleOnlyFrame::Tool ? Qt::Tool : Qt::Dialog;
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
}

// For titleOnlyFlags(Dialog) and a fixed size this gives flags 3, functions 4 (move) and
// decorations 2 + 8 = 10 (border and title).
MotifHints motifHintsFor(Qt::WindowFlags flags, bool fixedSize)
{
    MotifHints h;
    // Both bits are needed: a window manager heeds the functions and decorations fields only when
    // their bits are set here.
    h.flags = HintsFunctions | HintsDecorations;
    h.functions = FuncMove;
    if (!(flags & Qt::FramelessWindowHint))
        h.decorations = DecorBorder | DecorTitle;
    if (!fixedSize) {
        h.functions |= FuncResize;
        h.decorations |= DecorResizeH;
    }
    if (flags & Qt::WindowSystemMenuHint)
        h.decorations |= DecorMenu;
    if (flags & Qt::WindowMinimizeButtonHint) {
        h.functions |= FuncMinimize;
        h.decorations |= DecorMinimize;
    }
    if (flags & Qt::WindowMaximizeButtonHint) {
        h.functions |= FuncMaximize;
        h.decorations |= DecorMaximize;
    }
    if (flags & Qt::WindowCloseButtonHint)
        h.functions |= FuncClose;
    return h;
}

void makeTitleOnlyWindow(QWidget *w, TitleOnlyFrame frame)
{
    // setWindowFlags replaces the whole set, so the stay-on-top flag is saved first. It also hides
    // a visible widget, which then has to be shown again.
    Qt::WindowFlags keep = w->windowFlags() & Qt::WindowStaysOnTopHint;
    w->setWindowFlags(titleOnlyFlags(frame) | keep);
    // The property marks a window that already has its filter, so a repeated call changes the
    // flags without adding a second one. The filter is a child of w and is deleted with it.
    if (!w->property("titleOnlyHints").toBool()) {
        w->setProperty("titleOnlyHints", true);
        w->installEventFilter(new HintKeeper(w));
    }
}

void useReadableDisabledText()
{
    // Works on a copy of the palette and changes the Disabled group alone; active and inactive
    // colours stay as they were.
    QPalette pal = QApplication::palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(0x6E, 0x6E, 0x6E));
    QApplication::setPalette(pal);
}
