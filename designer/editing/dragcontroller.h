// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mouse on the label: pointer feedback while it hovers, a press that
// selects an element, and the drag that follows it (or that a new element or
// a copy starts when it is put on the mouse) up to the drop.
//
//   Idle --press on element, left, no key--> Dragging (button held) --release--> drop --> Idle
//   Idle --startPlacing--> Placing (element follows the pointer) --next press--> drop --> Idle
//   Dragging / Placing --cancel (Escape, focus lost, window closed)--> Idle, element where it last was
//
// Every move of a drag is made in whole millimetres and merges into one step
// of the undo history together with its drop and the panel fill the drop runs.

#include "labeldocument.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

class EditingContext;
class Selection;

class DragController : public QObject {
    Q_OBJECT
public:
    enum class Mode { Idle, Dragging, Placing };

    explicit DragController(EditingContext &ctx, QObject *parent = nullptr);
    ~DragController() override;

    Mode mode() const { return m_mode; }
    bool isDragging() const { return m_mode != Mode::Idle; }
    // The element being dragged (none while idle).
    ElementRef source() const { return m_source; }
    Selection &selection() const { return *m_selection; }

    // A key for the history step of one drag; a new element's creation made
    // with it and its placement become one step.
    QString newStepKey();
    // Puts an element on the mouse, held at the grab offset of the edit state:
    // it follows the pointer over the label and the next click drops it.
    void startPlacing(ElementRef ref, const QString &stepKey);

    // Mouse events on the label (label mm).
    void pressed(QPointF mm, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPointF mm, Qt::MouseButtons buttons);
    void released(QPointF mm, Qt::MouseButton button);

    // Ends a drag without moving further: the element stays where it last was.
    void cancel();

    // Placing by keys: moves the element on the mouse by whole mm (it stands
    // still over another element, as under the pointer), and drops it where it is.
    void nudgePlaced(QPointF deltaMm);
    void dropPlaced();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

signals:
    void dragStarted(ElementRef ref);
    void dragEnded(ElementRef ref);

private:
    void begin(ElementRef ref, Mode mode, const QString &stepKey);
    void dragOver(QPointF mm);
    void drop(QPointF mm);
    void EndDrag();
    // The element under a label point, leaving out the one being dragged.
    ElementRef targetAt(QPointF mm) const;
    bool onLabel(QPointF mm) const;
    // The pointer position kept inside the visible part of the label.
    QPointF confined(QPointF mm) const;
    void hover(QPointF mm);
    // Where the pointer would be for the element to stand where it stands.
    QPointF heldAt() const;

    EditingContext &m_ctx;
    Selection *m_selection;
    Mode m_mode = Mode::Idle;
    ElementRef m_source;
    QString m_stepKey;
    int m_serial = 0;
    // The keys' own pointer while placing by keys; none after a real move.
    std::optional<QPointF> m_keyPointer;
};
