// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print dialog: how many labels, where on the sheet to begin, outlines,
// keeping the printer document open; starts the print job or the listing.
// Created once and hidden between uses, so its fields keep their values.

#include "labelprinter.h"
#include "numberfield.h"
#include "printjob.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LabelDocument;
class UserPrompts;
struct AppSettings;
class frmPStatus;
class frmPreview;
class PreviewSurface;
struct PrintChoice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPrint : public QDialog, public PrintJobObserver {
    Q_OBJECT
public:
    // printer: the surface labels and the listing go to. status: the progress
    // window to use; null makes the dialog keep its own.
    frmPrint(LabelDocument &doc, AppSettings &settings, PrinterOutput printer, UserPrompts &prompts,
             QWidget *parent = nullptr, frmPStatus *status = nullptr);
    ~frmPrint() override;

    // Full path of the current label file; empty for a label never saved or opened.
    void setLabelFileSource(std::function<QString()> source) { m_fileSource = std::move(source); }
    // How a change of the chosen records reaches the label: the designer makes it a
    // step of its history. Without one it is set on the document directly.
    void setChoiceEditor(std::function<void(const PrintChoice &)> editor) { m_choiceEditor = std::move(editor); }
    // How what a print keeps (the last answers as captions, a table that did not
    // open) reaches the label: the designer makes it one step of its history.
    // Without one it is applied to the document directly.
    void setAnswersEditor(std::function<void(const PrintAnswers &)> editor) { m_answersEditor = std::move(editor); }
    QString labelFilePath() const { return m_fileSource ? m_fileSource() : QString(); }
    // What the printer prints on; without one the printing system is asked about the
    // printer document's queue. Read when the dialog shows and when the printer changes.
    void setMediaSource(std::function<QueueMedia()> source);

    // Shows the dialog without blocking the caller.
    void showNonBlocking();

    // The entry other windows call: with true it runs one print job with the
    // current field values; with false it does nothing.
    PrintJobResult printLabels(bool start);
    bool jobRunning() const { return m_running; }

    frmPStatus &statusWindow() { return *m_status; }
    // The print preview window; created with the first preview.
    frmPreview &previewWindow();

    // Prints the pages the last preview showed, as its job would have printed
    // them: the document and the start fields then take the job's outcome.
    void printPreviewed();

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
    void cmdPreview_clicked();
    void cmdEnd_clicked();
    // A linked label's choice of records and labels per record, kept in the document.
    void txtRecords_edited();
    void chkCopiesField_toggled();
    void cmbCopiesField_changed();
    // The line under them: how many labels the choice prints.
    void updateRecordLine();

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
    void changeChoice(const PrintChoice &choice);
    NumberField *txtSum = nullptr;
    NumberField *txtXStart = nullptr;
    NumberField *txtYStart = nullptr;
    QCheckBox *chkPrintBorder = nullptr;
    QCheckBox *chkNoEndDoc = nullptr;
    QLabel *lblPName = nullptr;
    QLabel *lblPFormat = nullptr;
    QLabel *lblMedia = nullptr;        // the queue's media, when it tells one
    QLabel *lblMediaWarning = nullptr; // the label does not fit on it
    QLabel *lblInfo = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdObjLst = nullptr;
    QPushButton *cmdEnd = nullptr;
    QWidget *m_recordChoice = nullptr; // shown for a linked label
    QLineEdit *txtRecords = nullptr;
    QCheckBox *chkCopiesField = nullptr;
    QComboBox *cmbCopiesField = nullptr;
    QLabel *lblRecordCount = nullptr;
    QString m_recordLineKey; // what the line was computed for
    bool m_syncing = false;
    void showRecordChoice();
    QPushButton *cmdPreview = nullptr;
    LabelDocument &m_doc;
    AppSettings &m_settings;
    PrinterOutput m_printer;
    UserPrompts &m_prompts;
    frmPStatus *m_status = nullptr;
    bool m_ownStatus = false;
    bool m_running = false;
    bool m_listing = false;
    std::function<QString()> m_fileSource;
    std::function<void(const PrintChoice &)> m_choiceEditor;
    std::function<QueueMedia()> m_mediaSource;
    QueueMedia m_media;
    QString m_mediaPrinter; // the printer m_media was read for
    void readMedia();
    void showMedia();
    std::function<void(const PrintAnswers &)> m_answersEditor;
    void keepAnswers(const PrintAnswers &answers);
    // What the dialog asks for; none when a linked label's choice of records does not read (said).
    std::optional<PrintJobInput> jobInput() const;
    void showProgressWindow();

    frmPreview *m_previewWindow = nullptr;
    std::shared_ptr<PreviewSurface> m_previewPages;
    PrintJobInput m_previewInput;
    PrintJobResult m_previewResult;
};
