// SPDX-License-Identifier: GPL-2.0-or-later
#include "guiprompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Puts up modal message and text boxes for the rest of the program and turns what the user did
// into a plain answer. Each box is built on the stack over the window picked by owner(), so it and
// its buttons live until the call returns. Calls block in the box's own event loop, during which
// other handlers may run. The wait cursor is counted in m_waitDepth, which message() reads to
// decide whether it must cover that cursor with an arrow.
QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QWidget *GuiPrompts::owner() const
{
    // Hidden and minimised windows are passed over, since a box centred over one would have no
    // visible window behind it. The null check comes first because Qt returns null when there is
    // no active window.
    const auto usable = [](const QWidget *w) { return w && w->isVisible() && !w->isMinimized(); };
    if (QWidget *w = QApplication::activeModalWidget(); usable(w))
        return w;
    // A modal dialog that reports while it is being shown is not yet the active
    // modal one: the front one of the shown modal windows.
    QWidget *front = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (usable(w) && w->isModal() && (!front || front->isAncestorOf(w)))
            front = w;
    if (front)
        return front;
    if (QWidget *w = QApplication::activeWindow(); usable(w))
        return w;
    // May be null, in which case the box has no parent window.
    return m_parent;
}

MsgAnswer GuiPrompts::message(const QString &title, const QString &text, MsgIcon icon,
                              MsgButtons buttons)
{
    QMessageBox box(owner()); // Qt centres a dialog over its parent
    box.setWindowTitle(title);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(plain);
    box.setIcon(qtIcon(icon));

    // German captions regardless of which Qt translations are installed.
    QList<QPair<QAbstractButton *, MsgAnswer>> map;
    // Captions of our own make custom buttons, for which exec() gives no standard button code.
    // Each button is therefore kept with its answer and looked up by pointer afterwards.
    auto add = [&](const QString &caption, QMessageBox::ButtonRole role, MsgAnswer answer) {
        QPushButton *b = box.addButton(caption, role);
        map.append({b, answer});
        return b;
    };
    QPushButton *def = nullptr;
    QPushButton *esc = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        def = esc = add(QStringLiteral("OK"), QMessageBox::AcceptRole, MsgAnswer::Ok);
        break;
    case MsgButtons::OkCancel:
        def = add(QStringLiteral("OK"), QMessageBox::AcceptRole, MsgAnswer::Ok);
        esc = add(QStringLiteral("Abbrechen"), QMessageBox::RejectRole, MsgAnswer::Cancel);
        break;
    case MsgButtons::YesNo:
        def = add(QStringLiteral("Ja"), QMessageBox::YesRole, MsgAnswer::Yes);
        esc = add(QStringLiteral("Nein"), QMessageBox::NoRole, MsgAnswer::No);
        break;
    case MsgButtons::YesNoCancel:
        def = add(QStringLiteral("Ja"), QMessageBox::YesRole, MsgAnswer::Yes);
        add(QStringLiteral("Nein"), QMessageBox::NoRole, MsgAnswer::No);
        esc = add(QStringLiteral("Abbrechen"), QMessageBox::RejectRole, MsgAnswer::Cancel);
        break;
    case MsgButtons::RetryCancel:
        def = add(QStringLiteral("Wiederholen"), QMessageBox::AcceptRole, MsgAnswer::Retry);
        esc = add(QStringLiteral("Abbrechen"), QMessageBox::RejectRole, MsgAnswer::Cancel);
        break;
    }
    // Enter takes def and Escape takes esc: for YesNo that is Yes and No, for YesNoCancel it is
    // Yes and Cancel.
    box.setDefaultButton(def);
    box.setEscapeButton(esc);

    // A message must be readable even while a wait cursor is up.
    const bool hadWait = m_waitDepth > 0;
    if (hadWait)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (hadWait)
        QApplication::restoreOverrideCursor();

    for (const auto &[button, answer] : map)
        if (box.clickedButton() == button)
            return answer;
    // Closed by the window's close button: as the escape button.
    for (const auto &[button, answer] : map)
        if (button == esc)
            return answer;
    // Reached only with an empty map, when buttons matched no case above.
    return MsgAnswer::Cancel;
}

// Cancelling gives nullopt, while OK on an empty field gives an empty string; callers can tell the
// two apart.
std::optional<QString> GuiPrompts::input(const QString &prompt, const QString &title,
                                         const QString &preset)
{
    QInputDialog dlg(owner());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(preset);
    // The box is read by its prompt ("Text eingeben"), as it is seen.
    if (auto *edit = dlg.findChild<QLineEdit *>())
        edit->setAccessibleName(prompt.trimmed().chopped(prompt.trimmed().endsWith(QLatin1Char(':')) ? 1 : 0));
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

// Qt keeps override cursors on a stack, so each "on" needs its own "off": after on, on, off the
// depth is 1 and the wait cursor still shows. An "off" at depth 0 is ignored, so it cannot pop a
// cursor set elsewhere.
void GuiPrompts::setWaitCursor(bool on)
{
    if (on) {
        ++m_waitDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitDepth > 0) {
        --m_waitDepth;
        QApplication::restoreOverrideCursor();
    }
}

void GuiPrompts::processEvents()
{
    // User input is delivered too, so a click can run handlers before this returns.
    QApplication::processEvents();
}
