// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The editing tests' case: a designer window on a label built in the test.

#include "support_window.h"

#include <QSize>

#include <functional>

class EditingTestCase : public DesignerTestCase {
protected:
    // Writes a label file of the given size filled by `build`, opens it in a new
    // window shown at `size` and starts a new history.
    TestWindow &start(const std::function<void(LabelDocument &)> &build, float width = 100, float height = 60,
                      QSize size = QSize(700, 560));
    TestWindow &w() { return *m_win; }
    LabelDocument &doc() { return m_win->document(); }
};

// Makes an element current the way a right click does (no drag), showing its panel.
void rightClick(MainWindow &w, ElementRef ref);
