// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small fixed windows with a title bar only: no system menu, no minimise,
// maximise or close button. The start window, the settings, database and print
// dialogs and the print progress window share this frame.

#include <QtGlobal>
#include <Qt>

class QWidget;

enum class TitleOnlyFrame { Dialog, Tool };

// The Qt window flags of such a window.
Qt::WindowFlags titleOnlyFlags(TitleOnlyFrame frame);

// The Motif window manager hints (_MOTIF_WM_HINTS: flags, functions,
// decorations, input mode, status) that say what the window flags say.
struct MotifHints {
    quint32 flags = 0, functions = 0, decorations = 0;
    qint32 inputMode = 0;
    quint32 status = 0;
};
MotifHints motifHintsFor(Qt::WindowFlags flags, bool fixedSize);

// Gives w the flags of frame. On X11, Qt asks the window manager for every
// function (close, minimise, maximise, resize) of a window whose flags name
// none; so each time w is shown its hints are written again from its flags.
void makeTitleOnlyWindow(QWidget *w, TitleOnlyFrame frame);

// The application's disabled captions in a grey that stays readable on the
// designer's grey window (the style's own grey is nearly that background).
void useReadableDisabledText();
