#pragma once
// Keys the designer acts on before the focused control sees them.

#include <QObject>

class EditingContext;
class QKeyEvent;

class KeyboardEditing : public QObject {
    Q_OBJECT
public:
    explicit KeyboardEditing(EditingContext &ctx, QObject *parent = nullptr);

    // A key pressed anywhere in the main window (outside modal dialogs). True
    // when the key was used up here; false lets it go on to the focused control.
    bool handleKey(QKeyEvent *e);

private:
    EditingContext &m_ctx;
};
