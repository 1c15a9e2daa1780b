// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the designer knows of each element kind, said once: how the status bar
// names it, how a drag holds and drops it, where F2 puts its copy, its property
// panel and its "add" command in the toolbar and the Einfügen menu. The drag,
// F2, the moves by mouse and keys, the panel area and the commands read these
// entries; the kind's file record, bounds and move are its ElementDescriptor.

#include "labeldocument.h"

#include <QList>

class EditingContext;
class NewElements;
class ObjectPanel;
class SharedControls;
class QWidget;

struct DesignerKind {
    ElementKind kind;
    const char *pointerText; // the status bar's "Art" while the pointer is over one
    // The add command: action key, tooltip, desktop theme icon (empty: ours,
    // :/vellora/icons/<key>.svg), menu text with its mnemonic.
    const char *commandKey;
    const char *tooltip;
    const char *themeIcon;
    const char *menuText;
    bool (NewElements::*add)();
    ObjectPanel *(*panel)(EditingContext &ctx, SharedControls &shared, QWidget *parent);
    // Moves unseen while it is on the mouse; its outline shows where it goes.
    bool hiddenWhileHeld = false;
    // Ctrl marks it; marked ones move along by the same whole step; it comes
    // to the front whenever a drag of it ends.
    bool markable = false;
    // F2 holds the copy by the offset of the last grab, as a drag would place it.
    bool copyHeldAtGrab = false;
    // What the status bar adds to the held x while it is dragged (a text shows its anchor).
    float (*pointerOffset)(const LabelDocument &doc, int index) = nullptr;
    // Screen pixels it draws beyond its bounds (a frame's border), for the view's repaint.
    int (*borderPixels)(const LabelDocument &doc, int index) = nullptr;
};

// In the order of the toolbar and the Einfügen menu.
const QList<DesignerKind> &designerKinds();
// The entry of a kind; null for the background picture and none.
const DesignerKind *designerKind(ElementKind kind);
