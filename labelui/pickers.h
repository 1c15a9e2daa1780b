// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// File, colour and font choices behind one small interface, so windows can be
// driven by tests (RecordingPickers) and the Qt dialogs stay in one place.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What a file dialog is asked for; the filter is given in the
// "caption|patterns|caption|patterns" form.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultSuffix; // without the dot; empty: none
    QString folder;
    QString presetName;
    bool save = false;
    bool confirmOverwrite = true; // save only
};

// Qt name filters from the "caption|patterns" form; patterns match in either letter case.
QStringList qtNameFilters(const QString &filter);

class Pickers {
public:
    virtual ~Pickers() = default;
    // One file; empty: cancelled.
    virtual QString chooseFile(const FileDialogRequest &req) = 0;
    // Several existing files (req.save is ignored); empty: cancelled.
    virtual QStringList chooseFiles(const FileDialogRequest &req) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &title) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial, const QString &title,
                                            bool scalableOnly) = 0;
};

// The Qt dialogs, modal over the given window. Dialog object names: dlgOpen,
// dlgSave, dlgFiles, dlgColor, dlgFont (tests find them by these).
class QtPickers : public Pickers {
public:
    explicit QtPickers(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    QString chooseFile(const FileDialogRequest &req) override;
    QStringList chooseFiles(const FileDialogRequest &req) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &title,
                                    bool scalableOnly) override;

private:
    QWidget *m_parent;
};
