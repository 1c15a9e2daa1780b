// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dialog that links the label to a database table ("Datenbank zuordnen").

#include "pickers.h"

#include <QDialog>
#include <QString>

#include <memory>

class LabelDocument;
class UserPrompts;
class QComboBox;
class QLabel;
class QPushButton;

class frmDBSetup : public QDialog {
    Q_OBJECT
public:
    frmDBSetup(LabelDocument &doc, UserPrompts &prompts, QWidget *parent = nullptr);

    // The program's last picture folder: the file dialog starts there and the
    // chosen file's folder becomes it. Without one the dialog keeps its own,
    // starting in the user's documents folder.
    void setPictureFolder(QString *folder) { m_pictureFolder = folder ? folder : &m_ownFolder; }
    QString pictureFolder() const { return *m_pictureFolder; }

    // Where the database file is chosen; by default the Qt file dialog. Not owned.
    void setPickers(Pickers *pickers) { m_pickers = pickers ? pickers : m_ownPickers.get(); }

    // Writes the placement into the settings store, if the dialog was ever opened.
    void storePlacement();

    // Lets the data-access layer ask for a server password with a masked input
    // box (once per connection; the password is kept nowhere).
    static void installPasswordPrompt(QWidget *parent);

    // The handlers, named after control and event; public so tests can run them.
    void form_activated();
    void cmbDBArt_activated();
    void cmdSelectDB_clicked();
    void cmdOK_clicked();
    void cmdNoDB_clicked();

public slots:
    // Only its two buttons leave the dialog: not Escape, not the window manager's close.
    void reject() override {}

protected:
    void showEvent(QShowEvent *e) override;

private:
    LabelDocument &m_doc;
    UserPrompts &m_prompts;
    QComboBox *cmbDBArt = nullptr;
    QPushButton *cmdSelectDB = nullptr;
    QComboBox *cmbTabelle = nullptr;
    QLabel *lblDBName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdNoDB = nullptr;
    QString m_ownFolder;
    QString *m_pictureFolder = &m_ownFolder;
    std::unique_ptr<QtPickers> m_ownPickers;
    Pickers *m_pickers = nullptr;
    bool m_placed = false;
};
