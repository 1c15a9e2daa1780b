// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where windows appear: the stored positions (section "Windows", in twips) and
// the fixed spots of the small start-up windows.

#include <QSize>
#include <QString>

class QWidget;

// Places a window from its stored position (0 on an axis: centred on that axis).
void placeWindowFromStore(QWidget *w, const QString &name);
// Stores a window's position unless it is minimised or maximised.
void storeWindowPlacement(QWidget *w, const QString &name);
// The size stored for a window (its client area), or fallback when none is.
QSize storedWindowSize(const QString &name, const QSize &fallback);
// Stores a window's size unless it is minimised or maximised.
void storeWindowSize(QWidget *w, const QString &name);
// Moves a window to one third of the free screen space on both axes.
void placeAtOneThird(QWidget *w);
