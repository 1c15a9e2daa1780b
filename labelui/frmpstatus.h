// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print progress window: printer, label file, one bar step per label and a
// cancel button that is the default button, so Enter cancels too.

#include "userprompts.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class frmPStatus : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit frmPStatus(QWidget *parent = nullptr);

    // The cancel mark: empty means not cancelled; the button stores "abbrechen".
    QString cancelMark() const { return m_cancelMark; }
    void setCancelMark(const QString &mark) { m_cancelMark = mark; }
    void clearCancelMark() { m_cancelMark.clear(); }
    bool cancelled() const { return !m_cancelMark.isEmpty(); }

    void setPrinterName(const QString &name);
    void setLabelName(const QString &name);

    // The bar: from 0 to maximum, back at 0; a new maximum keeps the value; one step on.
    void resetProgress(int maximum);
    void setProgressMaximum(int maximum);
    void stepProgress();
    // The cancel button takes the focus (Enter cancels).
    void focusCancel();

    // ProgressSink: the bar from 0 to maximum, shown without blocking.
    void start(int maximum) override;
    void setValue(int value) override;
    void setStatus(const QString &text) override;
    void finish() override;
    bool cancelRequested() const override { return cancelled(); }

public slots:
    void cmdCancel_clicked();

protected:
    void reject() override; // Escape does not take the window away mid-job

private:
    QLabel *lblPrinter = nullptr;
    QProgressBar *met1 = nullptr;
    QLabel *lblLabel = nullptr;
    QPushButton *cmdCancel = nullptr;
    QString m_cancelMark;
};
