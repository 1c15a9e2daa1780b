// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the panels, the drag and the keyboard code may use of the designer:
// the document with its history, the editing state, the view, the settings,
// prompts and pickers, and the few window operations they call. The main
// window implements it; tests may too.

#include "labeldocument.h"

#include <QPointF>
#include <QString>

class DocumentHistory;
class DragController;
class EditState;
class LabelView;
class Pickers;
class PointerConfinement;
class UserPrompts;
struct AppSettings;
struct SliderRanges;

class EditingContext {
public:
    virtual ~EditingContext() = default;

    virtual LabelDocument &document() = 0;
    // Every change of the document goes through one step of this history.
    virtual DocumentHistory &history() = 0;
    virtual EditState &editState() = 0;
    virtual LabelView &view() = 0;
    virtual const AppSettings &settings() const = 0;
    virtual UserPrompts &prompts() = 0;
    virtual Pickers &pickers() = 0;

    // The drag of elements (also: putting a new element or a copy on the mouse).
    virtual DragController &drag() = 0;
    // Keeps the pointer inside the visible part of the label while dragging.
    virtual PointerConfinement &confinement() = 0;

    // Fills and shows the panel of the current element, or hides all panels.
    virtual void ShowObjectPanel() = 0;
    // Maxima and tick spacings the panel sliders have for this label size.
    virtual const SliderRanges &sliderRanges() const = 0;
    // Status bar feedback: pointer position (label mm) and the kind under it.
    virtual void ShowPointerPosition(QPointF mm) = 0;
    virtual void ShowPointerKind(const QString &text) = 0;
    // A passing message in the status bar (why a code cannot be drawn); empty clears it.
    virtual void ShowStatusMessage(const QString &text) = 0;
    // The picture file dialog; the full path, or empty when cancelled.
    virtual QString PickPictureFile() = 0;
};
