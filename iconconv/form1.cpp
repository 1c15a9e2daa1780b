// SPDX-License-Identifier: GPL-2.0-or-later
#include "form1.h"

#include "iconconversion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>

// Runs the icon converter's window: one button picks an icon, converts it and writes the bitmap
// beside it, with both pictures shown. The click handler drives everything in order: choose a
// path, load, show, write, report. Loading, converting and writing are left to IconConversion,
// which returns its failures as text for a message box. The picture boxes also hold the images
// between the steps, so the bitmap is made from the icon box's picture and the file from the
// bitmap box's.
const QString Form1::AppTitle = QStringLiteral("PELMOR");

namespace {

// Qt would announce the window, a plain QWidget, as an anonymous filler.
QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    // Qt asks by class name, so this must match the class exactly; a null result lets Qt go on
    // looking for another interface.
    if (className == QLatin1String("Form1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Tells Qt not to clear the background first, so paintEvent must cover the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(32, 32);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    // A null picture brings back the empty box of 32 by 32.
    setFixedSize(picture.isNull() ? QSize(32, 32) : picture.size());
    // Needed for a new picture of the same size, which causes no resize and so no repaint by
    // itself.
    update();
}

QSize PictureBox::sizeHint() const
{
    return m_picture.isNull() ? QSize(32, 32) : m_picture.size();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) {
        QImage natural = m_picture;
        // The box is sized in the picture's pixels. At a ratio of 2 a picture 64 pixels wide would
        // be drawn only 32 wide, so the copy is set to 1; the kept picture is unchanged.
        natural.setDevicePixelRatio(1.0);
        p.drawImage(QPoint(0, 0), natural);
    }
}

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    // A static local is initialised once, so further windows do not install the factory again.
    static const bool roleInstalled = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(roleInstalled);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Icon-BMP Umwandlung"));

    m_label1 = new QLabel(
        QStringLiteral("Dieses Programm wandelt eine Icon-Datei (*.ico) in eine Bitmapgrafik (*.bmp) um."),
        this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setWordWrap(true);
    m_label1->setMargin(4);
    m_label1->setAccessibleName(m_label1->text());

    m_cmdOpen = new QPushButton(QStringLiteral("Icon wählen"), this);
    m_cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    m_cmdOpen->setAccessibleName(QStringLiteral("Icon wählen"));
    m_cmdOpen->setDefault(true);
    connect(m_cmdOpen, &QPushButton::clicked, this, &Form1::cmdOpen_Click);

    auto *capIco = new QLabel(QStringLiteral("Icon"), this);
    capIco->setObjectName(QStringLiteral("Label2(0)"));
    auto *capBmp = new QLabel(QStringLiteral("Bitmap"), this);
    capBmp->setObjectName(QStringLiteral("Label2(1)"));

    m_picICO = new PictureBox(this);
    m_picICO->setObjectName(QStringLiteral("picICO"));
    m_picICO->setAccessibleName(capIco->text());
    capIco->setBuddy(m_picICO);
    m_picBMP = new PictureBox(this);
    m_picBMP->setObjectName(QStringLiteral("picBMP"));
    m_picBMP->setAccessibleName(capBmp->text());
    capBmp->setBuddy(m_picBMP);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_label1, 0, 0, 1, 2);
    grid->addWidget(m_cmdOpen, 1, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(capIco, 2, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(capBmp, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_picICO, 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_picBMP, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The picture row takes the spare height, which keeps the captions directly above their boxes.
    grid->setRowStretch(3, 1);
    // Grows with a large icon; never shrinks below what it shows.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    resize(360, 200);
}

QFileDialog *Form1::dlg()
{
    // One dialog for the whole run: it keeps the folder last used.
    if (!m_dlg) {
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QDir::homePath();
        // The window is the dialog's parent and deletes it; m_dlg needs no cleanup.
        m_dlg = new QFileDialog(this, QStringLiteral("Icon wählen"), start);
        m_dlg->setObjectName(QStringLiteral("dlg"));
        m_dlg->setAcceptMode(QFileDialog::AcceptOpen);
        m_dlg->setFileMode(QFileDialog::ExistingFile);
        // The filter reads "Icons (*.ICO)"; Qt's own dialog matches it in either
        // letter case, which the file systems here tell apart.
        m_dlg->setOption(QFileDialog::DontUseNativeDialog, true);
        m_dlg->setNameFilter(QStringLiteral("Icons (*.ICO)"));
        m_dlg->setFilter(m_dlg->filter() & ~QDir::CaseSensitive);
        m_dlg->setOption(QFileDialog::ReadOnly, false);
        m_dlg->setDefaultSuffix(QStringLiteral("ICO"));
    }
    return m_dlg;
}

QString Form1::chooseIcon()
{
    QFileDialog *d = dlg();
    d->selectFile(QString());
    if (d->exec() != QDialog::Accepted)
        return {};
    // An empty selection gives an empty string, which cmdOpen_Click treats like a cancelled
    // dialog.
    return d->selectedFiles().value(0);
}

void Form1::showMessage(const QString &title, const QString &text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::Ok, this);
    box.exec();
}

void Form1::cmdOpen_Click()
{
    const QString path = chooseIcon();
    if (path.isEmpty())
        return;

    QString error;
    const QImage icon = IconConversion::loadIcon(path, &error);
    if (icon.isNull()) {
        // The pictures of the previous conversion stay in view, since neither box has been touched
        // yet.
        showMessage(AppTitle, error, true);
        return;
    }
    m_picICO->setPicture(icon);
    // Reads the icon back from its box, so the line above must come first.
    m_picBMP->setPicture(IconConversion::bitmapOf(m_picICO->picture()));

    const QString out = IconConversion::bitmapPathFor(path);
    // Both boxes are already filled, so a failed write still leaves the new pictures on show. The
    // icon's path goes along as the source the output must not replace.
    if (!IconConversion::writeBitmap(m_picBMP->picture(), out, path, &error)) {
        showMessage(AppTitle, error, true);
        return;
    }
    showMessage(AppTitle, QStringLiteral("Bild wurde umgewandelt:\r\n") + QDir::toNativeSeparators(out),
                false);
}
