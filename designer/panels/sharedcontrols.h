// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The controls every property panel shows at the same place: the object
// toolbar ToolbarObj (font or picture file, colour, fill colour, delete) and
// the position sliders sliObjX and sliObjY with their value labels.

#include <QWidget>

class EditingContext;
class ObjectPanel;
class QAction;
class QLabel;
class QToolBar;
class ValueSlider;

class SharedControls : public QWidget {
    Q_OBJECT
public:
    explicit SharedControls(EditingContext &ctx, QWidget *parent = nullptr);

    QToolBar *toolbar() const { return m_toolbar; }
    // Buttons by position 1 to 4.
    QAction *button(int position) const;
    ValueSlider &x() const { return *m_x; }
    ValueSlider &y() const { return *m_y; }

    // The panel the controls now sit in.
    ObjectPanel *owner() const { return m_owner; }
    // Moves the controls into a panel and sets the toolbar for its kind.
    void attachTo(ObjectPanel *panel);

signals:
    // Button 4: delete the current element.
    void deleteRequested();

private:
    EditingContext &m_ctx;
    QToolBar *m_toolbar;
    QAction *m_buttons[4] = {};
    QLabel *m_caption;
    ValueSlider *m_x, *m_y;
    ObjectPanel *m_owner = nullptr;
};
