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

    EditingContext &m_ctx;
    Selection *m_selection;
    Mode m_mode = Mode::Idle;
    ElementRef m_source;
    QString m_stepKey;
    int m_serial = 0;
};
