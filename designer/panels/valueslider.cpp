// SPDX-License-Identifier: GPL-2.0-or-later
#include "valueslider.h"

#include "units.h"
#include "userprompts.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// Hands a control's events to a function first; true from it eats the event.
class EventWatch : public QObject {
public:
    // The watcher belongs to its parent and is deleted with it. Qt forgets a deleted event filter
    // by itself, so nothing has to take it off the control again.
    EventWatch(QObject *parent, std::function<bool(QEvent *)> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *, QEvent *e) override { return m_f(e); }

private:
    std::function<bool(QEvent *)> m_f;
};

} // namespace

// The slider and the box become children of the parent widget, not of this object, and the
// accessible name also serves as the title of the refusal message.
ValueSlider::ValueSlider(Qt::Orientation o, const QString &name, const QString &labelName,
                         const QString &accessible, UserPrompts &prompts, QWidget *parent)
    : QObject(parent), m_prompts(prompts), m_caption(accessible)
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
    m_box = new QLineEdit(parent);
    m_box->setObjectName(labelName);
    m_box->setAccessibleName(accessible);
    m_box->setAlignment(Qt::AlignCenter);
    m_box->setMaxLength(12);
    // As small as the bordered value label it replaces: the panels' height is fixed.
    m_box->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); padding: 0px 1px; }"));
    m_box->setFixedWidth(m_box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    m_box->setText(QStringLiteral("0"));

    // Qt sends valueChanged for a change made by the program too. That is why setRange, setValue
    // and applyTyped block the slider's signals while they change it.
    connect(m_slider, &QSlider::valueChanged, this, [this] { run(); });
    connect(m_slider, &QSlider::sliderReleased, this, &ValueSlider::settled);
    // Key moves send no sliderReleased, so losing the focus is what ends a step made with the
    // keys. False lets the slider handle each event as usual.
    m_slider->installEventFilter(new EventWatch(this, [this](QEvent *e) {
        if (e->type() == QEvent::FocusOut)
            emit settled();
        // The box takes values only while the slider does (not for several marked texts).
        if (e->type() == QEvent::EnabledChange)
            m_box->setEnabled(m_slider->isEnabled());
        return false;
    }));
    connect(m_box, &QLineEdit::returnPressed, this, [this] { applyTyped(m_box->text()); });
    // Only Enter applies: leaving the box or Escape shows the current value again.
    m_box->installEventFilter(new EventWatch(this, [this](QEvent *e) {
        // Escape is eaten so that it does not travel on, for example to a dialog that would close.
        // The focus event must still reach the line edit, so it is not eaten.
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape;
        if (escape || e->type() == QEvent::FocusOut)
            showCurrent();
        return escape;
    }));
}

int ValueSlider::value() const { return m_slider->value(); }

// A new range can push the slider's value, which would run the change action without the block.
// The box is not rewritten here; a following setValue or run does that.
void ValueSlider::setRange(int minimum, int maximum, int tickInterval)
{
    const QSignalBlocker block(m_slider);
    m_slider->setRange(minimum, qMax(minimum, maximum));
    m_slider->setTickInterval(qMax(1, tickInterval));
}

int ValueSlider::setValue(double v)
{
    const QSignalBlocker block(m_slider);
    // Bounding comes before rounding, so a huge value cannot overflow the int. NaN or infinity
    // counts as 0 and is then bounded: in a range of 10 to 50 it gives 10.
    const double inRange = qBound(double(m_slider->minimum()), std::isfinite(v) ? v : 0.0,
                                  double(m_slider->maximum()));
    m_slider->setValue(roundHalfEvenInt(inRange));
    showCurrent();
    return m_slider->value();
}

// Takes the value from the slider instead of an argument, so a panel fill can call it at any time,
// even when nothing moved.
void ValueSlider::run()
{
    const int v = m_slider->value();
    m_box->setText(shown(v));
    if (action)
        action(v);
}

void ValueSlider::setTypedForm(int decimals, const QString &unit)
{
    // Only the typed and shown form changes; the slider keeps its whole number. 125 reads as 125
    // with no decimals and as 12.5 with one, with the locale's separator.
    m_decimals = qBound(0, decimals, 3);
    m_unit = unit;
    showCurrent();
}

QString ValueSlider::shown(int value) const
{
    if (m_decimals == 0)
        return QString::number(value);
    return QLocale().toString(value / std::pow(10.0, m_decimals), 'f', m_decimals);
}

void ValueSlider::showCurrent() { m_box->setText(shown(m_slider->value())); }

std::optional<int> ValueSlider::parseTyped(const QString &text) const
{
    // Digits with a comma or point before at most `decimals` places; nine digits
    // at most, more is beyond every range.
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]{1,9})(?:[.,]([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    // Too many decimal places are refused, not rounded. With no decimals set, any fraction is
    // refused.
    if (!m.hasMatch() || m.capturedLength(3) > m_decimals)
        return std::nullopt;
    const QString fraction = m.captured(3);
    // Works in whole numbers, so no binary fraction can shift the result. Missing places count as
    // zeros: "-12,5" with two decimals goes 12, 125, 1250 and ends as -1250.
    qint64 v = m.captured(2).toLongLong();
    for (int d = 0; d < m_decimals; ++d)
        v = v * 10 + (d < fraction.size() ? fraction.at(d).digitValue() : 0);
    if (m.captured(1) == QLatin1String("-"))
        v = -v;
    // Compared while still 64 bits wide; what passes lies between two ints, so the cast below
    // loses nothing.
    if (v < m_slider->minimum() || v > m_slider->maximum())
        return std::nullopt;
    return int(v);
}

QString ValueSlider::rangeMessage() const
{
    const QString unit = m_unit.isEmpty() ? QString() : u' ' + m_unit;
    // The limits are written in the typed form: 5 to 100 with one decimal and mm reads "von 0,5
    // bis 10,0 mm" in a German locale.
    const QString range = QStringLiteral("von %1 bis %2%3").arg(shown(m_slider->minimum()), shown(m_slider->maximum()), unit);
    if (m_decimals == 0)
        return QStringLiteral("Bitte eine ganze Zahl %1 eingeben.").arg(range);
    const QString places = m_decimals == 1 ? QStringLiteral("einer Nachkommastelle")
                                           : QStringLiteral("%1 Nachkommastellen").arg(m_decimals);
    return QStringLiteral("Bitte eine Zahl %1 mit höchstens %2 eingeben.").arg(range, places);
}

bool ValueSlider::applyTyped(const QString &text)
{
    const std::optional<int> v = parseTyped(text);
    if (!v) {
        // The valid value is back in the box before the message opens; afterwards it is selected,
        // so new typing replaces it.
        showCurrent();
        m_prompts.message(m_caption, rangeMessage(), MsgIcon::Exclamation, MsgButtons::Ok);
        m_box->selectAll();
        return false;
    }
    // A step of its own: neither merged with a slider move before it nor after it.
    emit settled();
    {
        // Blocked so that the action runs exactly once, through run() below. That also covers a
        // typed value equal to the current one, for which Qt would send no valueChanged.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(*v);
    }
    run();
    emit settled();
    m_box->selectAll();
    return true;
}

SizeSliders addSizeSliders(QGridLayout *grid, const QString &tag, UserPrompts &prompts, QWidget *parent)
{
    auto *caption = new QLabel(QStringLiteral("Maße"), parent);
    SizeSliders s;
    s.width = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObj%1W").arg(tag), QStringLiteral("lblObj%1W").arg(tag),
                              QStringLiteral("Maße Breite"), prompts, parent);
    s.height = new ValueSlider(Qt::Vertical, QStringLiteral("sliObj%1H").arg(tag), QStringLiteral("lblObj%1H").arg(tag),
                               QStringLiteral("Maße Höhe"), prompts, parent);
    s.width->slider()->setMinimumWidth(60);
    caption->setBuddy(s.width->slider());
    grid->addWidget(caption, 0, 0);
    grid->addWidget(s.width->slider(), 1, 0);
    grid->addWidget(s.width->valueLabel(), 1, 1);
    // The upright slider spans three rows to get its length, while its value box sits beside the
    // middle row.
    grid->addWidget(s.height->slider(), 0, 2, 3, 1);
    grid->addWidget(s.height->valueLabel(), 1, 3);
    return s;
}
