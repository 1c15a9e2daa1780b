// SPDX-License-Identifier: GPL-2.0-or-later
// The database link dialog: kind, file, table.
#include "frmdbsetup.h"
#include "userfolders.h"

#include "databaselink.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "settings.h"
#include "statuspanel.h"
#include "userprompts.h"
#include "windowplacement.h"
#include "windowstyle.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QIcon>

namespace {
// Lets the user tie a label to a database: first a kind, then a file or a server's connection
// text, then a table. The dialog keeps no link of its own; its steps read the document's link and
// write it back through modifyLink, and form_activated rebuilds the fields from the document at
// each showing. Choosing a database changes the document at once, before the table is confirmed.
// This name is both the object name and the key of the stored window placement.
const QString kWindowName = QStringLiteral("frmDBSetup");

// The database as the user finds it: a name relative to the label's folder is
// shown as the folder or file it stands for; a server's connection text as it is.
QString shownDbName(const LabelDocument &doc)
{
    const QString &name = doc.link.DbName;
    // A connection text can carry a password, so it goes through maskSecrets before it is shown.
    if (dao::kindGroup(doc.link.DbType) == dao::KindGroup::Postgres)
        return dao::maskSecrets(name);
    return QDir::toNativeSeparators(doc.resolvePath(name));
}
}

frmDBSetup::frmDBSetup(LabelDocument &doc, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_prompts(prompts), m_ownPickers(std::make_unique<QtPickers>(this)),
      m_pickers(m_ownPickers.get())
{
    setObjectName(kWindowName);
    makeTitleOnlyWindow(this, TitleOnlyFrame::Dialog);
    setWindowTitle(QStringLiteral("Datenbank zuordnen"));
    setModal(true);
    // The file dialog's start folder until setPictureFolder hands in another.
    m_ownFolder = userDocumentsFolder();

    cmbDBArt = new QComboBox(this);
    cmbDBArt->setObjectName(QStringLiteral("cmbDBArt"));
    cmbDBArt->addItems(dao::databaseKinds());
    // No kind is preselected; form_activated picks the one the document's link names.
    cmbDBArt->setCurrentIndex(-1);
    auto *lblArt = new QLabel(QStringLiteral("Datenbank-Art"), this);
    lblArt->setBuddy(cmbDBArt);
    cmbDBArt->setAccessibleName(QStringLiteral("Datenbank-Art"));

    cmdSelectDB = new QPushButton(QStringLiteral("Datenbank aus&wählen"), this);
    cmdSelectDB->setObjectName(QStringLiteral("cmdSelectDB"));
    cmdSelectDB->setAccessibleName(QStringLiteral("Datenbank auswählen"));
    cmdSelectDB->setAutoDefault(false);

    cmbTabelle = new QComboBox(this);
    cmbTabelle->setObjectName(QStringLiteral("cmbTabelle"));
    cmbTabelle->setEditable(true);
    // A table name can also be typed. NoInsert keeps typed text out of the list, and cmdOK_clicked
    // reads the edit text either way.
    cmbTabelle->setInsertPolicy(QComboBox::NoInsert);
    auto *lblTab = new QLabel(QStringLiteral("Tabelle"), this);
    lblTab->setBuddy(cmbTabelle);
    cmbTabelle->setAccessibleName(QStringLiteral("Tabelle"));
    cmbTabelle->lineEdit()->setAccessibleName(QStringLiteral("Tabelle"));

    lblDBName = new QLabel(this);
    lblDBName->setObjectName(QStringLiteral("lblDBName"));
    lblDBName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblDBName->setMinimumWidth(320);
    lblDBName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeValueLabel(lblDBName, QStringLiteral("Datenbank"));

    cmdOK = new QPushButton(QStringLiteral("Datenbank &zuordnen"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(QStringLiteral("Datenbank zuordnen"));
    // The other two buttons have auto-default off, so they do not take the default from this one
    // when they get the focus.
    cmdOK->setDefault(true);
    cmdNoDB = new QPushButton(QStringLiteral("&keine Datenbank"), this);
    cmdNoDB->setObjectName(QStringLiteral("cmdNoDB"));
    cmdNoDB->setAccessibleName(QStringLiteral("keine Datenbank"));
    cmdNoDB->setAutoDefault(false);
    // The two picture buttons: theme pictures where the desktop has them, else the style's own.
    auto picture = [this](const char *theme, QStyle::StandardPixmap fallback) {
        const QString name = QString::fromLatin1(theme);
        return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : style()->standardIcon(fallback);
    };
    cmdOK->setIcon(picture("dialog-ok-apply", QStyle::SP_DialogApplyButton));
    cmdNoDB->setIcon(picture("edit-clear", QStyle::SP_DialogDiscardButton));

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblArt, 0, 0);
    grid->addWidget(cmbDBArt, 0, 1);
    grid->addWidget(cmdSelectDB, 0, 2);
    grid->addWidget(lblDBName, 1, 0, 1, 3);
    grid->addWidget(lblTab, 2, 0);
    grid->addWidget(cmbTabelle, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdNoDB);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal comes from the user only, so the index set in form_activated does not
    // run the handler.
    connect(cmbDBArt, qOverload<int>(&QComboBox::activated), this, [this] { cmbDBArt_activated(); });
    connect(cmdSelectDB, &QPushButton::clicked, this, [this] { cmdSelectDB_clicked(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_clicked(); });
    connect(cmdNoDB, &QPushButton::clicked, this, [this] { cmdNoDB_clicked(); });
}

void frmDBSetup::installPasswordPrompt(QWidget *parent)
{
    // The provider outlives this call and perhaps the parent. The QPointer turns null when the
    // parent goes, and the input box then opens without one.
    QPointer<QWidget> owner(parent);
    dao::setPasswordProvider([owner](const QString &server) -> std::optional<QString> {
        bool ok = false;
        const QString pw = QInputDialog::getText(owner, QStringLiteral("Kennwort"),
                                                 QStringLiteral("Kennwort für %1:").arg(server), QLineEdit::Password,
                                                 QString(), &ok);
        // Cancel is no answer at all, which differs from an empty password confirmed with OK.
        if (!ok)
            return std::nullopt;
        return pw;
    });
}

void frmDBSetup::showEvent(QShowEvent *e)
{
    // Only the first showing places the dialog; later ones leave its position alone. The size is
    // settled before the placement is applied.
    if (!m_placed) {
        adjustSize();
        placeWindowFromStore(this, kWindowName);
        m_placed = true;
    }
    form_activated();
    QDialog::showEvent(e);
}

void frmDBSetup::storePlacement()
{
    // A dialog that was never shown has no position of its own and would overwrite the stored one.
    if (m_placed)
        storeWindowPlacement(this, kWindowName);
}

void frmDBSetup::form_activated()
{
    const DatabaseLink &link = m_doc.link;
    // The link stores its kind as the list's text plus a semicolon, and Access as the semicolon
    // alone: ";" selects MS-Access, "X;" selects the entry X. A kind missing from the list gives
    // index -1, which keeps the select button disabled below.
    if (link.DbType == QLatin1String(";"))
        cmbDBArt->setCurrentIndex(cmbDBArt->findText(QStringLiteral("MS-Access")));
    else if (!link.DbType.isEmpty())
        cmbDBArt->setCurrentIndex(cmbDBArt->findText(link.DbType.left(link.DbType.size() - 1)));
    cmbTabelle->clear();
    if (m_doc.LinkComplete) {
        cmbTabelle->addItems(m_doc.TableNames);
        cmbTabelle->setEditText(link.DbTable);
    }
    lblDBName->setText(shownDbName(m_doc));
    listTables(m_doc, m_prompts);
    cmdSelectDB->setEnabled(cmbDBArt->currentIndex() >= 0);
}

void frmDBSetup::cmbDBArt_activated()
{
    cmdSelectDB->setEnabled(cmbDBArt->currentIndex() >= 0);
}

void frmDBSetup::cmdSelectDB_clicked()
{
    const QString kind = cmbDBArt->currentText();
    const dao::KindGroup group = dao::kindGroup(kind);
    if (group == dao::KindGroup::None)
        return;
    // Work on a copy: a cancelled input or file choice returns early and leaves the document
    // untouched.
    DatabaseLink link = m_doc.link;
    QString path;
    if (group == dao::KindGroup::Postgres) {
        // A server has no file: its connection text, in the server's own form.
        const auto answer = m_prompts.input(
            QStringLiteral("Verbindung zum Server (zum Beispiel: host=server dbname=adressen user=name); "
                           "das Kennwort kommt aus der Kennwortdatei oder wird erfragt:"),
            QStringLiteral("Datenbank"), dao::kindGroup(link.DbType) == group ? link.DbName : QString());
        if (!answer || answer->trimmed().isEmpty())
            return;
        path = answer->trimmed();
    } else {
        // The last folder may be empty or deleted by now; the documents folder then takes its
        // place.
        QString start = *m_pictureFolder;
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = userDocumentsFolder();
        FileDialogRequest req;
        req.title = QStringLiteral("Datenbank");
        req.filter = dao::fileFilter(group);
        // The first two characters are cut off, so "*.abc" would become "abc".
        req.defaultSuffix = dao::defaultExtension(group).mid(2);
        req.folder = start;
        path = m_pickers->chooseFile(req);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        *m_pictureFolder = QDir::cleanPath(QFileInfo(path).absolutePath());
    }

    link.DbType = kind + QLatin1Char(';');
    cmbTabelle->clear();
    m_prompts.setWaitCursor(true);
    if (group == dao::KindGroup::Access) {
        link.DbName = path;
        link.DbType = QStringLiteral(";");
    } else if (dao::isFolderKind(group)) {
        // Here the folder is the database and the file in it the table: /data/kunden.dbf gives the
        // folder /data and the table kunden, the name up to its first dot.
        const QFileInfo fi(path);
        link.DbName = QDir::cleanPath(fi.absolutePath());
        link.DbTable = fi.fileName().section(QLatin1Char('.'), 0, 0);
        cmbTabelle->addItem(link.DbTable);
        cmbTabelle->setCurrentIndex(0);
    } else {
        link.DbName = path;
    }
    // The new link must be in the document before listTables, which is given only the document.
    m_doc.modifyLink([&](DatabaseLink &l) { l = link; });
    listTables(m_doc, m_prompts);
    cmbTabelle->clear();
    // Asked of the document, not of the copy: when no kind is left after the listing, the table
    // list stays empty.
    if (!m_doc.link.DbType.isEmpty()) {
        cmbTabelle->addItems(m_doc.TableNames);
        cmbTabelle->setCurrentIndex(cmbTabelle->count() > 0 ? 0 : -1);
    }
    m_prompts.setWaitCursor(false);
    lblDBName->setText(shownDbName(m_doc));
}

void frmDBSetup::cmdOK_clicked()
{
    // The table is stored first, because readFieldNames finds it through the document.
    m_doc.modifyLink([table = cmbTabelle->currentText()](DatabaseLink &l) { l.DbTable = table; });
    readFieldNames(m_doc, m_prompts);
    accept();
}

void frmDBSetup::cmdNoDB_clicked()
{
    // Kind, name and table are reset together, so no half of a link remains.
    m_doc.modifyLink([](DatabaseLink &l) { l = DatabaseLink{}; });
    accept();
}
