// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A panel slider with its value label. The change action runs when the user
// moves the slider (mouse or keys) and when a panel fill asks for it; values
// given by the program go through setValue and run nothing.

#include <QObject>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

class ValueSlider : public QObject {
    Q_OBJECT
public:
    // name: the slider's object name (sliObjX), labelName its value label's (lblObjX);
    // accessible: the caption a screen reader says for the slider.
    ValueSlider(Qt::Orientation o, const QString &name, const QString &labelName, const QString &accessible,
                QWidget *parent);

    QSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_label; }
    int value() const;

    void setRange(int minimum, int maximum, int tickInterval);
    // Rounded to whole numbers (halves to even) and brought into the range; no action.
    int setValue(double v);
    // Writes the value label, then runs the change action with the slider's value.
    void run();

    // The change action (the value label is written before it runs).
    std::function<void(int value)> action;
    // How the value label shows the value; unset: a plain whole number.
    std::function<QString(int value)> format;

signals:
    // The user let go of the slider or it lost the focus: a later move is a new step.
    void settled();

private:
    QSlider *m_slider;
    QLabel *m_label;
};

// The "Maße" pair of a frame or a code: its caption, the width across and the
// height upright, in the first four columns of grid. tag names the controls
// (sliObj<tag>W, lblObj<tag>W, sliObj<tag>H, lblObj<tag>H).
struct SizeSliders {
    ValueSlider *width;
    ValueSlider *height;
};
SizeSliders addSizeSliders(QGridLayout *grid, const QString &tag, QWidget *parent);
