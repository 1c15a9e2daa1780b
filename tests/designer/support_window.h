// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A main window whose file and colour dialogs answer from RecordingPickers and
// whose help viewer only records, so the designer's commands run without
// blocking; and mouse helpers that work in label millimetres.

#include "mainwindow.h"

#include "dragcontroller.h"
#include "editstate.h"
#include "support/recordingpickers.h"
#include "userprompts.h"

#include <QLineF>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class TestWindow : public MainWindow {
public:
    TestWindow(UserPrompts *prompts, RecordingPickers *pickers) : MainWindow(prompts, pickers) {}

    QList<QUrl> helpUrls;
    int settingsRuns = 0;
    bool realSettingsDialog = false;
    // Run inside the settings dialog's step, as its OK would change the document.
    std::function<void()> settingsDialogDoes;

    // The settings dialog is modal: tests close it at once unless they drive it.
    void runSettingsDialog() override
    {
        ++settingsRuns;
        if (settingsDialogDoes)
            settingsDialogDoes();
        if (realSettingsDialog)
            MainWindow::runSettingsDialog();
    }

    int currentKind() { return int(editState().CurrentKind()); }
    int currentObject() { return editState().CurrentObject(); }

protected:
    void openHelpUrl(const QUrl &url) override { helpUrls.append(url); }
};

// Writes a small label file: sheet of 70 x 37 mm labels, one text, one line, one frame.
QString writeSampleLabel(const QString &path, float width = 70, float height = 37);

// A designer window after start-up with the given label file, shown at a fixed size.
std::unique_ptr<TestWindow> startDesigner(UserPrompts &prompts, RecordingPickers &pickers,
                                          const QString &commandLine, QSize size = QSize(600, 500));

// Elements put straight into a document (ObjectCount follows), for the editing tests.
int addText(LabelDocument &d, QPointF topLeft, const QString &caption = QStringLiteral("Muster"),
            int alignment = 0);
int addLine(LabelDocument &d, QLineF line);
int addFrame(LabelDocument &d, QRectF rect);
int addPicture(LabelDocument &d, const QString &path, QPointF topLeft);
// A Code 128 unless told otherwise.
int addBarcode(LabelDocument &d, QRectF rect, const QString &data = QStringLiteral("12345678"), int symbology = 20);

// Mouse events on the label at a point in label mm (exact, not rounded to pixels), at the view's zoom.
void labelPress(MainWindow &w, QPointF mm, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers mods = Qt::NoModifier);
void labelMove(MainWindow &w, QPointF mm, Qt::MouseButtons buttons = Qt::LeftButton);
void labelRelease(MainWindow &w, QPointF mm, Qt::MouseButton button = Qt::LeftButton);
// Press, move to `to` and release: a drag of what lies at `from`.
void labelDrag(MainWindow &w, QPointF from, QPointF to);
// A key as the user presses it: to the control with the focus, else the window.
void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Drops an element that is on the mouse (new or copied) at a label point.
void dropPlaced(MainWindow &w, QPointF mm);

// What every designer test case starts from: a fresh settings store in a
// temporary folder, the C locale, recording prompts and pickers, no autosave
// file (in a data folder of the run's own, removed at the end); and the window
// it made closed after it.
class DesignerTestCase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<QTemporaryDir> m_store;
    QTemporaryDir m_files;
    RecordingPrompts m_prompts;
    RecordingPickers m_pickers;
    std::unique_ptr<TestWindow> m_win;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
};
