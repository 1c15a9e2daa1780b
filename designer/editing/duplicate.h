// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// F2: a copy of the current element, 5 mm inside the visible top-left corner
// of the label, put on the mouse to be placed like a new element. The element
// that was current stays current until the copy is dropped.

class EditingContext;

// Nothing without a current element. The copy and its placing are one step of the history.
void DuplicateObject(EditingContext &ctx);
