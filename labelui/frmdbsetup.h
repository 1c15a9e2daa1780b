#pragma once
// The dialog that links the label to a database table ("Datenbank zuordnen").

#include <QDialog>
#include <QString>

#include <functional>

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

    // Chooses the database file: (title, start folder, Qt filter) -> path or
    // empty when cancelled. Tests put their own in; the default is a file dialog.
    using FileChooser = std::function<QString(const QString &title, const QString &folder, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // Writes the placement into the settings store, if the dialog was ever opened.
    void storePlacement();

    // Lets the data-access layer ask for a server password with a masked input
    // box (once per connection; the password is kept nowhere).
    static void installPasswordPrompt(QWidget *parent);

    // The Qt file dialog filter for a filter text of the form "Name (*.X) |*.X".
    static QString qtFilter(const QString &filter);

    // The events, public so the designer and tests can run them.
    void Activate();
    void cmbDBArt_Click();
    void cmdSelectDB_Click();
    void cmdOK_Click();
    void cmdNoDB_Click();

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
    FileChooser m_chooser;
    bool m_placed = false;
};
