#pragma once
// A main window whose file dialogs answer from a queue and whose help viewer
// only records, so the designer's commands run without blocking.

#include "mainwindow.h"

#include <QList>
#include <QString>
#include <QUrl>

class TestWindow : public MainWindow {
public:
    explicit TestWindow(UserPrompts *prompts) : MainWindow(prompts) {}

    QList<QString> fileAnswers; // consumed in order; empty list: cancel
    QList<FileDialogRequest> fileRequests;
    QList<QUrl> helpUrls;
    int settingsRuns = 0;
    bool realSettingsDialog = false;

    // The settings dialog is modal: tests close it at once unless they drive it.
    void runSettingsDialog() override
    {
        ++settingsRuns;
        if (realSettingsDialog)
            MainWindow::runSettingsDialog();
    }

protected:
    QString chooseFile(const FileDialogRequest &req) override
    {
        fileRequests.append(req);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    void openHelpUrl(const QUrl &url) override { helpUrls.append(url); }
};

// Writes a small label file: sheet of 70 x 37 mm labels, one text, one line, one frame.
QString writeSampleLabel(const QString &path, float width = 70, float height = 37);
