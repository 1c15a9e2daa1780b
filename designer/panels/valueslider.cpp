// SPDX-License-Identifier: GPL-2.0-or-later
#include "valueslider.h"

#include "sliderranges.h"
#include "units.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// Tells when a slider loses the focus.
class FocusOutWatch : public QObject {
public:
    FocusOutWatch(QObject *parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut)
            m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

ValueSlider::ValueSlider(Qt::Orientation o, const QString &name, const QString &labelName,
                         const QString &accessible, QWidget *parent)
    : QObject(parent)
{
    m_slider = new QSlider(o, parent);
    m_slider->setObjectName(name);
    m_slider->setAccessibleName(accessible);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setTickPosition(o == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    m_slider->setPageStep(1);
    // The smallest value of a vertical slider at the top, as positions on the label.
    // Down moves down the label, so the keys follow the picture too.
    if (o == Qt::Vertical) {
        m_slider->setInvertedAppearance(true);
        m_slider->setInvertedControls(true);
    }
    m_label = new QLabel(parent);
    m_label->setObjectName(labelName);
    m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 6);
    m_label->setText(QStringLiteral("0"));

    connect(m_slider, &QSlider::valueChanged, this, [this] { run(); });
    connect(m_slider, &QSlider::sliderReleased, this, &ValueSlider::settled);
    m_slider->installEventFilter(new FocusOutWatch(this, [this] { emit settled(); }));
}

int ValueSlider::value() const { return m_slider->value(); }

void ValueSlider::setRange(int minimum, int maximum, int tickInterval)
{
    const QSignalBlocker block(m_slider);
    m_slider->setRange(minimum, qMax(minimum, maximum));
    m_slider->setTickInterval(qMax(1, tickInterval));
}

int ValueSlider::setValue(double v)
{
    const QSignalBlocker block(m_slider);
    const double inRange = qBound(double(m_slider->minimum()), std::isfinite(v) ? v : 0.0,
                                  double(m_slider->maximum()));
    m_slider->setValue(roundHalfEvenInt(inRange));
    return m_slider->value();
}

void ValueSlider::run()
{
    const int v = m_slider->value();
    m_label->setText(format ? format(v) : QString::number(v));
    if (action)
        action(v);
}

SizeSliders addSizeSliders(QGridLayout *grid, const QString &tag, QWidget *parent)
{
    auto *caption = new QLabel(QStringLiteral("Maße"), parent);
    SizeSliders s;
    s.width = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObj%1W").arg(tag), QStringLiteral("lblObj%1W").arg(tag),
                              QStringLiteral("Maße Breite"), parent);
    s.height = new ValueSlider(Qt::Vertical, QStringLiteral("sliObj%1H").arg(tag), QStringLiteral("lblObj%1H").arg(tag),
                               QStringLiteral("Maße Höhe"), parent);
    s.width->slider()->setMinimumWidth(100);
    caption->setBuddy(s.width->slider());
    grid->addWidget(caption, 0, 0);
    grid->addWidget(s.width->slider(), 1, 0);
    grid->addWidget(s.width->valueLabel(), 1, 1);
    grid->addWidget(s.height->slider(), 0, 2, 3, 1);
    grid->addWidget(s.height->valueLabel(), 1, 3);
    return s;
}
