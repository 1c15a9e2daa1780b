// SPDX-License-Identifier: GPL-2.0-or-later
#include "objectpanel.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "editstate.h"
#include "labelview.h"
#include "paintersurface.h"
#include "pickers.h"
#include "sharedcontrols.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Gives the element panels their common frame and their access to the document, the current
// element, the history, the selection mark and the colour picker. One set of shared controls
// serves the panels: adoptSharedControls() moves it to the left of the panel's own content.
// Derived panels put their widgets into the content layout and make their changes through edit(),
// whose merge key ties a run of changes to one control and one element.
ObjectPanel::ObjectPanel(ElementKind kind, const QString &caption, EditingContext &ctx, SharedControls &shared,
                         QWidget *parent)
    : QGroupBox(caption, parent), m_kind(kind), m_ctx(ctx), m_shared(shared)
{
    setObjectName(QStringLiteral("borObj%1").arg(int(kind)));
    setAccessibleName(caption);
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox * { font-weight: normal; }"));
    // The controls keep their own heights at the top of a panel area made for the tallest panel.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 2);
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_layout);
    outer->addStretch(1);
    m_content = new QHBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(m_content, 1);
    hide();
}

LabelDocument &ObjectPanel::document() const { return m_ctx.document(); }

ElementRef ObjectPanel::current() const { return m_ctx.editState().current(); }

// Counts the shared controls even while another panel holds them. With a hint of 200 by 60, shared
// controls of 120 by 80, a spacing of 6 and 20 for top and bottom margins, the need is 326 by 100.
QSize ObjectPanel::sizeNeeded() const
{
    QSize need = sizeHint();
    if (m_shared.parentWidget() != this) {
        // The shared controls sit left of the panel's own, inside its frame and margins.
        const QSize shared = m_shared.sizeHint();
        const QMargins frame = contentsMargins() + layout()->contentsMargins();
        need.rwidth() += shared.width() + m_layout->spacing();
        need.setHeight(qMax(need.height(), shared.height() + frame.top() + frame.bottom()));
    }
    return need;
}

void ObjectPanel::adoptSharedControls()
{
    if (m_shared.parentWidget() != this)
        m_layout->insertWidget(0, &m_shared);
    m_shared.attachTo(this);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    m_shared.show();
}

std::optional<QRectF> ObjectPanel::markRect() const
{
    const ElementRef ref = current();
    if (ref.isNone() || ref.isBackground() || !document().contains(ref))
        return std::nullopt;
    return document().bounds(ref);
}

void ObjectPanel::updateMark()
{
    // With the background current the mark is left as it is; with no element, markRect() passes on
    // nullopt.
    if (current().isBackground())
        return;
    m_ctx.view().setSelectionMark(markRect(), 2);
}

void ObjectPanel::edit(const QString &what, const std::function<void()> &change, const QString &mergeControl)
{
    m_ctx.history().edit(what, change, mergeControl.isEmpty() ? QString() : mergeKey(mergeControl));
}

QString ObjectPanel::mergeKey(const QString &control) const
{
    const ElementRef ref = current();
    // For example "sliObjX/2/5" for kind 2, index 5: the same slider on another element yields
    // another key, so their edits stay apart.
    return control + u'/' + QString::number(int(ref.kind)) + u'/' + QString::number(ref.index);
}

OleColor ObjectPanel::pickColor(OleColor start) const
{
    const std::optional<QColor> c = m_ctx.pickers().chooseColor(oleToQColor(start), QStringLiteral("Farbe wählen"));
    if (!c || !c->isValid())
        return start;
    // Red goes into the lowest byte: red 255, green 128, blue 0 give 255 + 128 * 256 = 33023.
    return OleColor(c->red() | (c->green() << 8) | (c->blue() << 16));
}
