// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A panel slider with its value box. The change action runs when the user
// moves the slider (mouse or keys), types a value into the box and presses
// Enter, and when a panel fill asks for it; values given by the program go
// through setValue and run nothing.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QGridLayout;
class QLineEdit;
class QSlider;
class QWidget;
class UserPrompts;

class ValueSlider : public QObject {
    Q_OBJECT
public:
    // name: the slider's object name (sliObjX), labelName its value box's (lblObjX);
    // accessible: the caption a screen reader says for the slider; prompts: where a
    // typed value out of range is refused.
    ValueSlider(Qt::Orientation o, const QString &name, const QString &labelName, const QString &accessible,
                UserPrompts &prompts, QWidget *parent);

    QSlider *slider() const { return m_slider; }
    QLineEdit *valueLabel() const { return m_box; }
    int value() const;

    void setRange(int minimum, int maximum, int tickInterval);
    // Rounded to whole numbers (halves to even) and brought into the range, shown
    // in the box; no action.
    int setValue(double v);
    // Writes the value box, then runs the change action with the slider's value.
    void run();

    // How a value is typed and shown: `decimals` places after the separator
    // (the slider counts in tenths for 1) and the unit the range is named in.
    void setTypedForm(int decimals, const QString &unit);
    // The slider value a typed text stands for, or none when it is no number of
    // the typed form within the slider's range.
    std::optional<int> parseTyped(const QString &text) const;
    // The German refusal naming the range.
    QString rangeMessage() const;
    // Takes the text as the user's value: one step through the change action,
    // or the refusal and the box back at the current value. False when refused.
    bool applyTyped(const QString &text);

    // The change action (the value box is written before it runs).
    std::function<void(int value)> action;

signals:
    // The user let go of the slider or it lost the focus: a later move is a new step.
    void settled();

private:
    QString shown(int value) const;
    void showCurrent();

    QSlider *m_slider;
    QLineEdit *m_box;
    UserPrompts &m_prompts;
    QString m_caption;
    QString m_unit = QStringLiteral("mm");
    int m_decimals = 0;
};

// The "Maße" pair of a frame or a code: its caption, the width across and the
// height upright, in the first four columns of grid. tag names the controls
// (sliObj<tag>W, lblObj<tag>W, sliObj<tag>H, lblObj<tag>H).
struct SizeSliders {
    ValueSlider *width;
    ValueSlider *height;
};
SizeSliders addSizeSliders(QGridLayout *grid, const QString &tag, UserPrompts &prompts, QWidget *parent);
