// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The batch printer's window: a list of label files of one label size, each
// with labels per print and a number of prints, printed one after another into
// one printer document, each file continuing on the sheet where the last stopped.

#include "batchrun.h"
#include "labeldocument.h"
#include "pagedocument.h"
#include "pickers.h"
#include "settings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class UserPrompts;
class ProgressSink;
class frmPrint;
class frmPStatus;
class frmPreview;
class PreviewSurface;
class LabelPreview;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QDragEnterEvent;
class QDropEvent;
class QMenu;

// Reads only the head of a label file (sheet geometry and database link) into
// doc and decides LinkComplete. False, after telling the user, when the file is
// no label file or cannot be read; doc is then unchanged.
bool ReadLabelHeader(const QString &path, LabelDocument &doc, UserPrompts &prompts);

// "70,0 x 36,0" in the user's locale.
QString labelSizeText(double width, double height);

// The whole number a grid cell starts with: "DB" and an empty cell give 0.
int cellNumber(const QString &text);

class BatchWindow : public QWidget {
    Q_OBJECT
public:
    // printer: where labels go. prompts: messages, wait cursor, event pump.
    // loadProgress: the reader's progress window, may be null.
    BatchWindow(PrinterOutput printer, UserPrompts &prompts, ProgressSink *loadProgress = nullptr,
                QWidget *parent = nullptr);
    ~BatchWindow() override;

    // The print-setup step before a run: false stops the run. By default the
    // print-setup dialog, whose printer becomes the default printer.
    void setPrintSetup(std::function<bool()> step) { m_printSetup = std::move(step); }
    // Where the label files are chosen; by default the Qt file dialog. Not owned.
    void setPickers(Pickers *pickers) { m_pickers = pickers ? pickers : m_ownPickers.get(); }

    // Adds the files (full paths) in the given order, as the file dialog gives them.
    void addFiles(const QStringList &paths);
    // Files dropped on the window: label files join the list, others are refused with a message.
    void dropFiles(const QStringList &paths);
    // The recent label files' menu of "zuletzt geöffnet" (the designer's list too).
    QMenu *recentMenu() const { return m_recentMenu; }
    // Adds an entry of the list; a file that is gone is taken off it with a message.
    void addRecentFile(const QString &path);
    // Full path of the current row's file, or empty.
    QString ResolveRowFile();

    LabelDocument &document() { return m_doc; }
    frmPrint &printDialog() { return *m_print; }
    frmPStatus &statusWindow() { return *m_status; }
    bool printing() const { return m_printing; }

    // The folder "auswählen" starts in: the one it chose from last, else the documents folder.
    static QString labelFolder();
    // The preview pane shows a label this high whole at the start size (mm).
    static constexpr double kPreviewHeightMm = 38.1;

    // Column numbers of the list.
    enum Column { ColPath = 0, ColFile = 1, ColFormat = 2, ColLabels = 3, ColPrints = 4 };

public slots:
    void cmdFiles_clicked();
    void cmdDel_clicked();
    void cmdView_clicked();
    void cmdPrint_clicked();
    void cmdPreview_clicked();

protected:
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void griLBL_cellClicked(int row, int column);
    void txtInp_valueChanged(int value);
    // Reads the whole file into the document and shows it in the preview.
    BatchLoad loadForPrint(const QString &path);
    // Full path of a row's file, or empty.
    QString rowFile(int row) const;
    QString cellText(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void insertFileRow(const QString &dir, const QString &name);
    void endDocument();
    // False, after saying so, when the list holds labels of different sizes.
    bool formatsMatch();
    // What preview and print share: the list's rows with a file as a run (with
    // their rows), start fields outside the sheet back to 1, the running state.
    QList<BatchEntry> runEntries(QList<int> *rows = nullptr) const;
    void clampStart();
    void setRunning(bool on);
    // Prints the pages of the last print preview.
    void printPreviewed();

    QTableWidget *griLBL = nullptr;
    QGroupBox *BorLbl = nullptr;
    QPushButton *cmdFiles = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdRecent = nullptr;
    QMenu *m_recentMenu = nullptr;
    QGroupBox *BorPrint = nullptr;
    QSpinBox *txtXStart = nullptr;
    QSpinBox *txtYStart = nullptr;
    QSpinBox *txtPbLeft = nullptr;
    QSpinBox *txtPbTop = nullptr;
    QCheckBox *chkPrintBorder = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPreview = nullptr;
    frmPreview *m_previewWindow = nullptr;
    std::shared_ptr<PreviewSurface> m_previewPages;
    QLabel *lblLabel = nullptr;
    QScrollArea *cspPict = nullptr;
    LabelPreview *piclbl = nullptr;
    QSpinBox *txtInp = nullptr;

    LabelDocument m_doc;
    AppSettings m_settings; // only the printer offsets are used
    PrinterOutput m_printer;
    UserPrompts &m_prompts;
    ProgressSink *m_loadProgress;
    frmPStatus *m_status = nullptr;
    frmPrint *m_print = nullptr;
    std::function<bool()> m_printSetup;
    std::unique_ptr<QtPickers> m_ownPickers;
    Pickers *m_pickers = nullptr;
    QString m_progressFileName; // for the progress window's file line
    int m_editRow = -1, m_editColumn = -1;
    bool m_printing = false;
};
