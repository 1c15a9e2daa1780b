#pragma once
// A designer window on a label built in the test, with fresh settings and
// recording prompts and pickers, for the editing tests.

#include "support_window.h"

#include "labeldocument.h"
#include "userprompts.h"

#include <QSize>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class EditingFixture {
public:
    RecordingPrompts prompts;
    RecordingPickers pickers;

    // A fresh, empty settings store; call from init().
    void reset();
    // Closes the window; call from cleanup().
    void close();

    // Writes a label file of the given size filled by `build`, opens it in a new
    // window shown at `size` and starts a new history.
    TestWindow &start(const std::function<void(LabelDocument &)> &build, float width = 100, float height = 60,
                      QSize size = QSize(700, 560));
    TestWindow &window() { return *m_win; }

private:
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<TestWindow> m_win;
};

// Elements for `build`: each returns the new index.
int addText(LabelDocument &doc, const QString &caption, float left, float top);
int addPicture(LabelDocument &doc, float left, float top);
int addLine(LabelDocument &doc, float x1, float y1, float length);
int addFrame(LabelDocument &doc, float left, float top, float width = 20, float height = 10);

// Makes an element current the way a right click does (no drag), showing its panel.
void rightClick(MainWindow &w, ElementRef ref);
