#pragma once
// The print dialog: how many labels, where on the sheet to begin, outlines,
// keeping the printer document open; starts the print job or the listing.
// Created once and hidden between uses, so its fields keep their values.

#include "numberfield.h"
#include "printjob.h"

#include <QDialog>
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

    // What the batch printer sets before each print of its run.
    void setStartPosition(int column, int row);
    void setPrintBorder(bool on);
    void setKeepDocumentOpen(bool on);
    void setLabelCount(int count);

public slots:
    void form_activated();
    void txtXStart_left();
    void txtYStart_left();
    void txtSum_left();
    void cmdPrint_clicked();
    void cmdObjLst_clicked();
    void cmdEnd_clicked();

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
    NumberField *txtSum = nullptr;
    NumberField *txtXStart = nullptr;
    NumberField *txtYStart = nullptr;
    QCheckBox *chkPrintBorder = nullptr;
    QCheckBox *chkNoEndDoc = nullptr;
    QLabel *lblPName = nullptr;
    QLabel *lblPFormat = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdObjLst = nullptr;
    QPushButton *cmdEnd = nullptr;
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
