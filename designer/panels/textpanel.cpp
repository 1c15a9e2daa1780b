#include "textpanel.h"

#include "sharedcontrols.h"
#include "valueslider.h"

#include <QHBoxLayout>

TextPanel::TextPanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindText, QStringLiteral("Text"), ctx, shared, parent)
{
    contentLayout()->addStretch(1);
}

void TextPanel::refresh()
{
    const ElementRef ref = current();
    if (ref.kind != KindText || !document().lbl_Text.contains(ref.index))
        return;
    const TextObject &t = document().lbl_Text[ref.index];
    shared().x().setValue(t.AnchorX);
    shared().y().setValue(t.Top);
}

void TextPanel::fill()
{
    refresh();
    shared().x().run();
    shared().y().run();
}

void TextPanel::positionXChanged(int value)
{
    if (current().kind != KindText)
        return;
    const int i = current().index;
    edit(QStringLiteral("Position"), [&] {
        document().modifyText(i, [&](TextObject &t) { t.AnchorX = float(value); });
        document().ApplyAnchor(i);
    }, QStringLiteral("sliObjX"));
    updateMark();
}

void TextPanel::positionYChanged(int value)
{
    if (current().kind != KindText)
        return;
    const int i = current().index;
    edit(QStringLiteral("Position"), [&] {
        document().modifyText(i, [&](TextObject &t) { t.Top = float(value); });
    }, QStringLiteral("sliObjY"));
    updateMark();
}
