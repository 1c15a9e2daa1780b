#pragma once
// The print dialog: how many labels, where on the sheet to begin, outlines,
// keeping the printer document open; starts the print job or the listing.
// Created once and hidden between uses, so its fields keep their values.

#include "printjob.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <functional>

class LabelDocument;
class DrawingSurface;
class UserPrompts;
struct AppSettings;
class frmPStatus;
class QCheckBox;
class QLabel;
class QPushButton;

// A whole-number field with limits. The limits do not clamp the value: what to
// do with a value outside them is decided where the field loses focus.
class WholeNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit WholeNumberField(QWidget *parent = nullptr);
    int value() const; // empty or unreadable: 0
    void setValue(int v);
    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    bool inRange() const { return value() >= m_min && value() <= m_max; }

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    int m_min = 1, m_max = 9999;
};

class frmPrint : public QDialog, public PrintJobObserver {
    Q_OBJECT
public:
    // printer: the surface labels and the listing go to. status: the progress
    // window to use; null makes the dialog keep its own.
    frmPrint(LabelDocument &doc, AppSettings &settings, DrawingSurface &printer, UserPrompts &prompts,
             QWidget *parent = nullptr, frmPStatus *status = nullptr);
    ~frmPrint() override;

    // Full path of the current label file; empty for a label never saved or opened.
    void setLabelFileSource(std::function<QString()> source) { m_fileSource = std::move(source); }
    QString labelFilePath() const { return m_fileSource ? m_fileSource() : QString(); }

    // Shows the dialog without blocking the caller.
    void showNonBlocking();

    // The entry other windows call: with true it runs one print job with the
    // current field values; with false it does nothing.
    PrintJobResult printLabels(bool start);
    bool jobRunning() const { return m_running; }

    frmPStatus &statusWindow() { return *m_status; }

    // The fields as a freshly loaded dialog has them (count, column, row 1; boxes clear).
    void resetFields();

    WholeNumberField *txtSum = nullptr;
    WholeNumberField *txtXStart = nullptr;
    WholeNumberField *txtYStart = nullptr;
    QCheckBox *chkPrintBorder = nullptr;
    QCheckBox *chkNoEndDoc = nullptr;
    QLabel *lblPName = nullptr;
    QLabel *lblPFormat = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdObjLst = nullptr;
    QPushButton *cmdEnd = nullptr;

public slots:
    void Form_Activate();
    void txtXStart_LostFocus();
    void txtYStart_LostFocus();
    void txtSum_LostFocus();
    void cmdPrint_Click();
    void cmdObjLst_Click();
    void cmdEnd_Click();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void reject() override; // Escape: as "zurück", but not while a job runs

    // PrintJobObserver
    void statusText(const QString &text) override;
    void position(int column, int row) override;
    void progressMaximum(int max) override;
    void progressStep() override;
    bool cancelRequested() override;

private:
    LabelDocument &m_doc;
    AppSettings &m_settings;
    DrawingSurface &m_printer;
    UserPrompts &m_prompts;
    frmPStatus *m_status = nullptr;
    bool m_ownStatus = false;
    bool m_running = false;
    bool m_listing = false;
    std::function<QString()> m_fileSource;
};
