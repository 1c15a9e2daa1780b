// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keys the designer acts on before the focused control sees them:
//   F2               a copy of the current element, on the mouse to be placed
//   Delete           with a rubber-band selection: removes every element of it
//   arrow keys       with a rubber-band selection: moves it 1 mm, with Shift,
//                    Ctrl or Alt 10 mm, in whole millimetres
//   Escape           ends the rubber-band selection
//   arrow keys, Enter  with an element on the mouse (new or copied): move it
//                    1 mm (Shift, Ctrl or Alt 10 mm), drop it where it is
//   arrow keys       with the label view focused and no band: move the
//                    current element, one step of the history per press
// A key used here goes no further, so a focused control cannot act on it a
// second time; every other key reaches the focused control unchanged (the
// caption box keeps its typing: no panel is shown while a band is in force).

#include <QObject>
#include <QString>

class EditingContext;
class QKeyEvent;

class KeyboardEditing : public QObject {
    Q_OBJECT
public:
    explicit KeyboardEditing(EditingContext &ctx, QObject *parent = nullptr);

    // A key pressed anywhere in the main window (outside modal dialogs). True
    // when the key was used up here; false lets it go on to the focused control.
    bool handleKey(QKeyEvent *e);

    // Moves the rubber-band selection and its rectangle by whole millimetres.
    // A held key (autoRepeat) continues the step of its first press.
    void moveBand(int dx, int dy, bool autoRepeat = false);
    // Asks (when the Delete option says so) and removes the rubber-band selection.
    void deleteBand();
    // Ends the rubber-band selection and hides its rectangle.
    void endBand();
    // Moves the current element (and marked texts with a text) by whole millimetres.
    void moveCurrent(int dx, int dy, bool autoRepeat = false);

private:
    // A new step per press; a held key continues the step of its first press.
    QString moveKey(const QString &what, bool autoRepeat);

    EditingContext &m_ctx;
    QString m_moveKey;
    int m_serial = 0;
};
