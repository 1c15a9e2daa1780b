// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The font dialog's start and answer: it opens on the text's own family, style
// and size, and OK without a change gives back the font it started from.

#include <QFont>
#include <QString>

// "Nimbus Sans [urw]" -> "Nimbus Sans": the foundry is the dialog's, not the text's.
QString familyWithoutFoundry(const QString &family);

// The font to open the dialog with: an installed family (the one the text is
// drawn in when its own is missing) and that family's style for bold/italic.
QFont fontDialogStart(const QFont &initial);

// The dialog's answer as the caller stores it: no foundry, and the caller's own
// family name kept where the dialog could only show its stand-in.
QFont fontDialogAnswer(const QFont &chosen, const QFont &initial, const QFont &start);
