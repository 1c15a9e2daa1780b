#pragma once
// The text panel borObj(0): the shared controls for now; position X is the
// text's anchor, from which the text is placed by its alignment.

#include "objectpanel.h"

class TextPanel : public ObjectPanel {
    Q_OBJECT
public:
    TextPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent = nullptr);

    QString fileButtonTip() const override { return QStringLiteral("Schriftart wählen"); }
    bool hasColorButton() const override { return true; }

    void fill() override;
    void refresh() override;
    void positionXChanged(int value) override;
    void positionYChanged(int value) override;
};
