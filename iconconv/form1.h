// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The converter's one window.

#include <QImage>
#include <QWidget>

class QFileDialog;
class QLabel;
class QPushButton;

// A picture area with a white background that keeps the picture it was given
// and takes its size.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

class Form1 : public QWidget {
    Q_OBJECT
public:
    static const QString AppTitle;

    explicit Form1(QWidget *parent = nullptr);

    PictureBox *picICO() const { return m_picICO; }
    PictureBox *picBMP() const { return m_picBMP; }
    QFileDialog *dlg();

public slots:
    void cmdOpen_Click();

protected:
    // The chosen icon path, empty when cancelled. Tests answer without a dialog.
    virtual QString chooseIcon();
    // A modal message box; `text` may hold CR LF; `warning` shows the exclamation icon.
    virtual void showMessage(const QString &title, const QString &text, bool warning);

private:
    QLabel *m_label1 = nullptr;
    QPushButton *m_cmdOpen = nullptr;
    PictureBox *m_picICO = nullptr;
    PictureBox *m_picBMP = nullptr;
    QFileDialog *m_dlg = nullptr;
};
