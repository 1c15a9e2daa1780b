#include "keyboard.h"

#include <QKeyEvent>

KeyboardEditing::KeyboardEditing(EditingContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

bool KeyboardEditing::handleKey(QKeyEvent *e)
{
    (void)e;
    return false;
}
