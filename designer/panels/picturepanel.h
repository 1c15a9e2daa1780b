// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture panel borObj(1), for picture elements and the background
// picture: the file name, the zoom against the picture's natural size.

#include "objectpanel.h"

class QLabel;
class QLineEdit;
class ValueSlider;

class PicturePanel : public ObjectPanel {
    Q_OBJECT
public:
    PicturePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    QString fileButtonTip() const override { return QStringLiteral("Grafikdatei wählen"); }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
    void fileButtonClicked() override;
    std::optional<QRectF> markRect() const override;

    // txtObjBildText takes a name; a name other than the element's loads that picture.
    void setFileText(const QString &path);
    // The zoom slider's change action.
    void zoomChanged(int value);

private:
    std::optional<PictureObject> picture() const; // a copy: no pointer into a table outlives an edit
    void modify(const std::function<void(PictureObject &)> &f);
    void showZoom(double zoom);

    QLabel *m_info;
    QLineEdit *m_file;
    ValueSlider *m_zoom;
};
