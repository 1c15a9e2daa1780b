// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print preview window "Druckvorschau": the pages of a previewed print job,
// one at a time, each drawn when it is shown. "drucken" prints what is shown.

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class PreviewSurface;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class frmPreview : public QDialog {
    Q_OBJECT
public:
    enum Zoom { FitPage = 0, FitWidth = 1, Actual = 2 };

    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    // The pages to show, from the first; the window keeps them until the next call.
    void setPreview(std::shared_ptr<const PreviewSurface> preview);
    // What "drucken" does before the window closes.
    void setPrintAction(std::function<void()> print) { m_print = std::move(print); }

    int pageCount() const;
    int currentPage() const { return m_page; } // from 0
    void showPage(int index);
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    // The page as now drawn on the screen.
    QImage shownImage() const { return m_shown; }

public slots:
    void cmdPrevPage_clicked();
    void cmdNextPage_clicked();
    void cmbZoom_activated(int index);
    void cmdPrint_clicked();
    void cmdClose_clicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void redraw();

    QPushButton *cmdPrevPage = nullptr;
    QPushButton *cmdNextPage = nullptr;
    QLabel *lblPage = nullptr;
    QComboBox *cmbZoom = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QScrollArea *cspPage = nullptr;
    QLabel *picPage = nullptr;

    std::shared_ptr<const PreviewSurface> m_preview;
    std::function<void()> m_print;
    int m_page = 0;
    Zoom m_zoom = FitPage;
    QImage m_shown;
    double m_shownDpi = 0;
    bool m_placed = false;
};
