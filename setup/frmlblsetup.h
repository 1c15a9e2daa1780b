// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog "Einstellungen": sheet geometry of the open label, printer
// offsets and printer, default font and options, saved sheet formats. Created once
// at start-up and hidden between showings; it keeps its fields until the program ends.

#include "pickers.h"
#include "printersetup.h"
#include "settings.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class LabelDocument;
class UserPrompts;
class NumberField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class frmSheetCatalogue;
class PaperChoice;
struct SheetProduct;

class frmLBLSetup : public QDialog {
    Q_OBJECT
public:
    // Index of each number field, by what it holds.
    enum Field {
        FBTop = 0, FBBottom = 1, FBLeft = 2, FBRight = 3, FLabelsX = 4, FLabelsY = 5,
        FBorderTop = 6, FBorderLeft = 7, FDifY = 8, FDifX = 9
    };

    using PrinterChooser = std::function<PrinterChoice(QWidget *parent)>;

    frmLBLSetup(LabelDocument &doc, AppSettings &settings, UserPrompts &prompts,
                QWidget *parent = nullptr);

    // Whether the designer shows a label now; at each showing the geometry fields
    // are then filled from the label. Unset: no label.
    void setLabelShownProbe(std::function<bool()> probe) { m_labelShown = std::move(probe); }
    // Test seams; the defaults open Qt's font and print dialogs. Pickers: not owned.
    void setPickers(Pickers *pickers) { m_pickers = pickers ? pickers : m_ownPickers.get(); }
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }

    // Stores the dialog's screen position; the main window calls it as it closes.
    void storePlacement();

    // Takes the ten fields into the document and settings, shows the label size.
    void UpdateLabelSize();
    // Fills lstFormat from the saved formats.
    void RefreshFormatList();

    // The handlers, callable as the controls call them.
    void txtValue_left(int index);
    void chkLandscape_toggled();
    void cmbPaper_changed();
    void txtPaperSize_left(NumberField *field);
    void chooseDefaultFont();
    void cmdPrinter_clicked();
    // The calibration sheet on the chosen printer; offsets from where the user
    // measured its 10 mm marks.
    void cmdTestPage_clicked();
    void cmdComputeOffsets_clicked();
    void cmdOK_clicked();
    void cmdLoadLBL_clicked();
    void cmdDelLBL_clicked();
    void cmdSaveLBL_clicked();
    void cmdCatalogue_clicked();
    // Fills the geometry fields from a catalogue product as if typed, or says
    // why they cannot hold it and changes nothing.
    bool applySheetProduct(const SheetProduct &p);
    frmSheetCatalogue &catalogueWindow();

    NumberField *txtValue(int index) const { return m_txtValue.at(index); }
    QTabWidget *regSetUp() const { return m_regSetUp; }
    QWidget *picReg(int number) const { return m_picReg.at(number - 1); }
    QCheckBox *chkLandscape() const { return m_chkLandscape; }
    PaperChoice *paperChoice() const { return m_paper; }
    QCheckBox *chkAutosave() const { return m_chkAutosave; }
    QCheckBox *chkStatusbar() const { return m_chkStatusbar; }
    QCheckBox *chkOverwrite() const { return m_chkOverwrite; }
    QCheckBox *chkDelete() const { return m_chkDelete; }
    QLabel *lblFormat() const { return m_lblFormat; }
    QLineEdit *txtFont() const { return m_txtFont; }
    QPushButton *cmdPrinter() const { return m_cmdPrinter; }
    QPushButton *cmdTestPage() const { return m_cmdTestPage; }
    NumberField *txtMeasuredLeft() const { return m_txtMeasuredLeft; }
    NumberField *txtMeasuredTop() const { return m_txtMeasuredTop; }
    QPushButton *cmdComputeOffsets() const { return m_cmdComputeOffsets; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QListWidget *lstFormat() const { return m_lstFormat; }
    QPushButton *cmdLoadLBL() const { return m_cmdLoadLBL; }
    QPushButton *cmdDelLBL() const { return m_cmdDelLBL; }
    QLineEdit *txtLBLName() const { return m_txtLBLName; }
    QPushButton *cmdSaveLBL() const { return m_cmdSaveLBL; }

    // The label size as lblFormat shows it: "70,0 * 36,0" under a German locale.
    static QString formatLabelSize(double width, double height, const QString &joiner = QStringLiteral(" * "));

public slots:
    // No cancel: Escape and the window manager's close do not leave the dialog.
    void reject() override {}

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildPages();
    void showingSteps();
    // Counts, gaps and the landscape box for a roll, and the fields' ranges for the paper.
    void applyPaperLimits();

    LabelDocument &m_doc;
    AppSettings &m_settings;
    UserPrompts &m_prompts;
    std::function<bool()> m_labelShown;
    std::unique_ptr<QtPickers> m_ownPickers;
    Pickers *m_pickers = nullptr;
    PrinterChooser m_choosePrinter;
    bool m_inLeave = false;
    bool m_inFont = false;

    std::array<NumberField *, 10> m_txtValue{};
    std::array<QWidget *, 4> m_picReg{};
    QTabWidget *m_regSetUp = nullptr;
    QCheckBox *m_chkLandscape = nullptr;
    PaperChoice *m_paper = nullptr;
    QCheckBox *m_chkAutosave = nullptr, *m_chkStatusbar = nullptr;
    QCheckBox *m_chkOverwrite = nullptr, *m_chkDelete = nullptr;
    QLabel *m_lblFormat = nullptr;
    QLineEdit *m_txtFont = nullptr;
    QPushButton *m_cmdPrinter = nullptr, *m_cmdOK = nullptr;
    QPushButton *m_cmdTestPage = nullptr, *m_cmdComputeOffsets = nullptr;
    NumberField *m_txtMeasuredLeft = nullptr, *m_txtMeasuredTop = nullptr;
    QPushButton *m_cmdCatalogue = nullptr;
    frmSheetCatalogue *m_catalogue = nullptr;
    QListWidget *m_lstFormat = nullptr;
    QPushButton *m_cmdLoadLBL = nullptr, *m_cmdDelLBL = nullptr, *m_cmdSaveLBL = nullptr;
    QLineEdit *m_txtLBLName = nullptr;
};
