// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The batch printer's preview: the document's elements at their real size on
// white, drawn by the shared element drawing code.

#include <QWidget>

class LabelDocument;

class LabelPreview : public QWidget {
    Q_OBJECT
public:
    explicit LabelPreview(const LabelDocument &doc, QWidget *parent = nullptr);

    // Screen pixels per millimetre.
    double pixelsPerMm() const;
    // Sizes the area to the document's label size.
    void fitToLabel();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    const LabelDocument &m_doc;
};
