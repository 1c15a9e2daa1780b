// SPDX-License-Identifier: GPL-2.0-or-later
#include "panelarea.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "editstate.h"
#include "kindregistry.h"
#include "labelview.h"
#include "objectpanel.h"
#include "settings.h"
#include "sharedcontrols.h"
#include "userprompts.h"
#include "valueslider.h"

#include <QWidget>

// Keeps one property panel for each registered element kind, all in the same rectangle, and
// decides which one is visible. The single SharedControls is made first, because every panel takes
// a reference to it, and stays hidden until a panel adopts it. ShowObjectPanel is the central
// path: it hides the other panels, hands over the shared controls, fills the panel and places the
// mark. deleteCurrent and afterRestore go through it too when the current element is gone.
PanelArea::PanelArea(EditingContext &ctx, QWidget *client) : QObject(client), m_ctx(ctx)
{
    m_shared = new SharedControls(ctx, client);
    m_shared->hide();
    for (const DesignerKind &k : designerKinds())
        m_panels.append(k.panel(ctx, *m_shared, client));
    connect(m_shared, &SharedControls::deleteRequested, this, &PanelArea::deleteCurrent);
}

ObjectPanel *PanelArea::panel(int kind) const
{
    for (ObjectPanel *p : m_panels)
        if (p->kind() == kind)
            return p;
    return nullptr;
}

QSize PanelArea::sizeNeeded() const
{
    // Width and height grow separately, so the result can be larger than any one panel: 300x80 and
    // 200x120 give 300x120.
    QSize need;
    for (ObjectPanel *p : m_panels)
        need = need.expandedTo(p->sizeNeeded());
    return need;
}

void PanelArea::setGeometry(const QRect &r)
{
    for (ObjectPanel *p : m_panels)
        p->setGeometry(r);
}

void PanelArea::applySliderRanges(const SliderRanges &r)
{
    m_shared->x().setRange(0, r.objXMax, r.objXTick);
    m_shared->y().setRange(0, r.objYMax, r.objYTick);
    for (ObjectPanel *p : m_panels)
        p->applySliderRanges(r);
}

void PanelArea::ShowObjectPanel()
{
    EditState &state = m_ctx.editState();
    state.setBandMode(false);
    m_ctx.view().setSelectionMark(std::nullopt);
    // A code's panel names its own problem again when it is filled.
    m_ctx.ShowStatusMessage(QString());

    const int kind = state.CurrentKind();
    // The focus must not stay behind in a hidden panel, where the keys would go after a dialog.
    QWidget *label = m_ctx.view().picLbl();
    // The window's own focus widget is asked for, which is still known while a dialog is active.
    QWidget *focus = label->window()->focusWidget();
    bool focusHidden = false;
    for (ObjectPanel *p : m_panels)
        if (p->kind() != kind) {
            // This is read before hide(), since hiding a widget that has the focus passes the
            // focus on.
            focusHidden = focusHidden || (focus && p->isAncestorOf(focus));
            p->hide();
        }
    if (focusHidden)
        label->setFocus(Qt::OtherFocusReason);
    ObjectPanel *p = panel(kind);
    if (!p)
        return;
    // A panel that is already visible and holds the controls is only filled again, as when another
    // element of the same kind becomes current.
    if (!p->isVisible() || m_shared->owner() != p) {
        p->adoptSharedControls();
        p->show();
    }
    // The fill's rounding belongs to whatever step is running (a drop), or is one of its own.
    DocumentHistory::Scope step(m_ctx.history(), QStringLiteral("Objekt anzeigen"));
    p->fill();
    p->updateMark();
}

void PanelArea::afterRestore()
{
    EditState &state = m_ctx.editState();
    const ElementRef ref = state.current();
    if (!ref.isNone() && !ref.isBackground() && !m_ctx.document().contains(ref)) {
        state.clearCurrent();
        ShowObjectPanel();
        return;
    }
    ObjectPanel *p = panel(state.CurrentKind());
    if (p && p->isVisible()) {
        // This is refresh and not fill, because a fill may edit the document and would add a step
        // right after an undo.
        p->refresh();
        p->updateMark();
    }
}

void PanelArea::deleteCurrent()
{
    EditState &state = m_ctx.editState();
    const ElementRef ref = state.current();
    if (ref.isNone())
        return;
    // With any other option value the element goes without a question; any answer but Yes keeps
    // it.
    if (m_ctx.settings().Delete == 1
        && m_ctx.prompts().message(QStringLiteral("Achtung"), QStringLiteral("Objekt löschen"), MsgIcon::Question,
                                   MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    m_ctx.history().edit(QStringLiteral("Objekt löschen"), [&] { m_ctx.document().deleteObject(ref); });
    // With no current element left, the call below hides every panel.
    state.clearCurrent();
    ShowObjectPanel();
}
