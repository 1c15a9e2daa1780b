// SPDX-License-Identifier: GPL-2.0-or-later
#include "sharedcontrols.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "objectpanel.h"
#include "valueslider.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace {

// A small swatch icon for the colour buttons: an outline or a filled square.
QIcon swatchIcon(bool filled)
{
    QPixmap pm(20, 20);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    if (filled) {
        p.setBrush(QColor(0xE0, 0x40, 0x40));
        p.drawRect(QRectF(3, 3, 14, 14));
    } else {
        // The gradient runs from corner to corner, so the ring drawn with it passes from red
        // through green to blue.
        QLinearGradient g(0, 0, 20, 20);
        g.setColorAt(0, Qt::red);
        g.setColorAt(0.5, Qt::green);
        g.setColorAt(1, Qt::blue);
        p.setPen(QPen(QBrush(g), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 14, 14));
    }
    return QIcon(pm);
}

} // namespace

// Builds the toolbar and the position sliders once for all panels. The buttons and sliders look up
// m_owner at the moment they are used, so one set of connections serves whichever panel holds the
// controls, and without an owner they do nothing. Only the delete button bypasses the owner.
SharedControls::SharedControls(EditingContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("objSharedControls"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_toolbar = new QToolBar(QStringLiteral("Objekt"), this);
    m_toolbar->setObjectName(QStringLiteral("ToolbarObj"));
    m_toolbar->setAccessibleName(QStringLiteral("Objekt"));
    m_toolbar->setOrientation(Qt::Horizontal);
    m_toolbar->setIconSize(QSize(18, 18));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Never narrower than its buttons: none of them goes into an overflow menu.
    m_toolbar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The order here is fixed: it gives the positions 1 to 4, the object names ToolbarObj1 to
    // ToolbarObj4 and the connections below.
    const struct { const char *tip; QIcon icon; } buttons[4] = {
        {"Schriftart wählen", QIcon::fromTheme(QStringLiteral("preferences-desktop-font"),
                                               QIcon(QStringLiteral(":/vellora/icons/text.svg")))},
        {"Farbe wählen", swatchIcon(false)},
        {"Füllfarbe wählen", swatchIcon(true)},
        {"Objekt löschen", QIcon::fromTheme(QStringLiteral("edit-delete"),
                                            QIcon(QStringLiteral(":/vellora/icons/delete.svg")))},
    };
    for (int i = 0; i < 4; ++i) {
        // The tips contain umlauts, so the bytes are decoded explicitly as UTF-8.
        const QString tip = QString::fromUtf8(buttons[i].tip);
        auto *a = m_toolbar->addAction(buttons[i].icon, tip);
        a->setObjectName(QStringLiteral("ToolbarObj%1").arg(i + 1));
        a->setToolTip(tip);
        m_buttons[i] = a;
        // The accessible name and the focus policy belong to the tool button that the toolbar made
        // for the action, not to the action.
        if (QWidget *b = m_toolbar->widgetForAction(a)) {
            b->setObjectName(QStringLiteral("ToolbarObj%1").arg(i + 1));
            b->setAccessibleName(tip);
            // Reachable with Tab like every other panel control.
            b->setFocusPolicy(Qt::StrongFocus);
        }
    }
    connect(m_buttons[0], &QAction::triggered, this, [this] { if (m_owner) m_owner->fileButtonClicked(); });
    connect(m_buttons[1], &QAction::triggered, this, [this] { if (m_owner) m_owner->colorButtonClicked(); });
    connect(m_buttons[2], &QAction::triggered, this, [this] { if (m_owner) m_owner->fillButtonClicked(); });
    // Deleting is the same for all kinds, so it leaves as a signal, which PanelArea connects to
    // its deleteCurrent.
    connect(m_buttons[3], &QAction::triggered, this, &SharedControls::deleteRequested);
    row->addWidget(m_toolbar, 0, Qt::AlignTop);

    auto *pos = new QGridLayout;
    pos->setContentsMargins(0, 0, 0, 0);
    pos->setSpacing(2);
    m_caption = new QLabel(QStringLiteral("Position"), this);
    m_caption->setObjectName(QStringLiteral("lblObjPos"));
    m_x = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObjX"), QStringLiteral("lblObjX"),
                          QStringLiteral("Position waagerecht"), ctx.prompts(), this);
    m_y = new ValueSlider(Qt::Vertical, QStringLiteral("sliObjY"), QStringLiteral("lblObjY"),
                          QStringLiteral("Position senkrecht"), ctx.prompts(), this);
    m_x->slider()->setMinimumWidth(70);
    m_caption->setBuddy(m_x->slider());
    pos->addWidget(m_caption, 0, 0, 1, 2);
    pos->addWidget(m_x->slider(), 1, 0);
    pos->addWidget(m_x->valueLabel(), 1, 1);
    // The vertical slider spans three rows beside the caption and the horizontal slider.
    pos->addWidget(m_y->slider(), 0, 2, 3, 1);
    pos->addWidget(m_y->valueLabel(), 1, 3);
    // The otherwise empty third row takes the spare height, which keeps the caption and the
    // horizontal slider together at the top.
    pos->setRowStretch(2, 1);
    row->addLayout(pos);

    // Let go of, a slider's next move is a step of its own.
    for (ValueSlider *s : {m_x, m_y})
        connect(s, &ValueSlider::settled, this, [this] { m_ctx.history().breakMerge(); });
    // A ValueSlider holds one action, and this one passes the value on to the current owner, which
    // decides what a position means for its kind.
    m_x->action = [this](int v) { if (m_owner) m_owner->positionXChanged(v); };
    m_y->action = [this](int v) { if (m_owner) m_owner->positionYChanged(v); };
}

// Positions count from 1 while the array counts from 0; any position outside 1 to 4 gives null.
QAction *SharedControls::button(int position) const
{
    return position >= 1 && position <= 4 ? m_buttons[position - 1] : nullptr;
}

// Makes the panel the target of the buttons and sliders and asks it which buttons its kind needs.
// A null panel only clears the owner: the buttons keep their look, and all but delete then have no
// effect.
void SharedControls::attachTo(ObjectPanel *panel)
{
    m_owner = panel;
    if (!panel)
        return;
    const QString tip = panel->fileButtonTip();
    // An empty tip means that the kind has no use for button 1, and its old text and icon can stay
    // because it is hidden.
    m_buttons[0]->setVisible(!tip.isEmpty());
    if (!tip.isEmpty()) {
        m_buttons[0]->setToolTip(tip);
        m_buttons[0]->setText(tip);
        // A font for texts and text blocks, a picture file for pictures.
        m_buttons[0]->setIcon(panel->fileButtonPicksFont()
                                  ? QIcon::fromTheme(QStringLiteral("preferences-desktop-font"),
                                                     QIcon(QStringLiteral(":/vellora/icons/text.svg")))
                                  : QIcon::fromTheme(QStringLiteral("document-open"),
                                                     QIcon(QStringLiteral(":/vellora/icons/open.svg"))));
        // The button got its accessible name separately when it was built, so it must be changed
        // along with the tip, or it would still announce a font for a picture file.
        if (QWidget *b = m_toolbar->widgetForAction(m_buttons[0]))
            b->setAccessibleName(tip);
    }
    m_buttons[1]->setVisible(panel->hasColorButton());
    m_buttons[2]->setVisible(panel->hasFillButton());
    // Delete and the two position sliders apply to every kind, so the panel is not asked about
    // them.
    m_buttons[3]->setVisible(true);
    m_x->slider()->setEnabled(true);
    m_y->slider()->setEnabled(true);
}
