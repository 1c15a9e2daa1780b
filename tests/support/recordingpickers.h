// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pickers that answer from queues and remember what they were asked; for tests.

#include "pickers.h"

#include <QList>

class RecordingPickers : public Pickers {
public:
    struct ColorRequest {
        QColor initial;
        QString title;
    };
    struct FontRequest {
        QFont initial;
        QString title;
        bool scalableOnly = false;
    };

    // Consumed in order; an empty queue or an empty entry answers "cancelled".
    QStringList fileAnswers;            // chooseFile; chooseFiles too when fileSelections is empty
    QString fixedFileAnswer;            // after fileAnswers: this (empty: cancelled)
    QList<QStringList> fileSelections;  // chooseFiles
    QList<std::optional<QColor>> colorAnswers;
    QList<std::optional<QFont>> fontAnswers;

    QList<FileDialogRequest> fileRequests; // both kinds, in call order
    int multipleFileRequests = 0;          // how many of them were chooseFiles
    QList<ColorRequest> colorRequests;
    QList<FontRequest> fontRequests;

    QString chooseFile(const FileDialogRequest &req) override
    {
        fileRequests.append(req);
        return fileAnswers.isEmpty() ? fixedFileAnswer : fileAnswers.takeFirst();
    }
    QStringList chooseFiles(const FileDialogRequest &req) override
    {
        fileRequests.append(req);
        ++multipleFileRequests;
        if (!fileSelections.isEmpty())
            return fileSelections.takeFirst();
        const QString one = fileAnswers.isEmpty() ? fixedFileAnswer : fileAnswers.takeFirst();
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override
    {
        colorRequests.append({initial, title});
        return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.takeFirst();
    }
    std::optional<QFont> chooseFont(const QFont &initial, const QString &title,
                                    bool scalableOnly) override
    {
        fontRequests.append({initial, title, scalableOnly});
        return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.takeFirst();
    }
};
