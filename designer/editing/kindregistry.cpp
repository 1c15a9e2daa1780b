// SPDX-License-Identifier: GPL-2.0-or-later
#include "kindregistry.h"

#include "barcodepanel.h"
#include "elementmoves.h"
#include "framepanel.h"
#include "linepanel.h"
#include "newelements.h"
#include "picturepanel.h"
#include "textblockpanel.h"
#include "textpanel.h"

namespace {

// Looks the frame up without inserting an entry; an index no longer in the table gives a border of
// 0.
int frameBorder(const LabelDocument &doc, int index)
{
    const auto it = doc.lbl_Rahm.constFind(index);
    return it == doc.lbl_Rahm.constEnd() ? 0 : it->BorderWidth;
}

// Gives every panel class the same plain function signature, so that the table can hold its
// constructor call as a pointer.
template <class P> ObjectPanel *makePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
{
    return new P(ctx, shared, parent);
}

} // namespace

const QList<DesignerKind> &designerKinds()
{
    // Built on the first call and constant from then on. The values are matched to the fields of
    // DesignerKind by position, and those left off the end keep their defaults: the frame has to
    // spell out three false and a nullptr to reach borderPixels. A field added in the middle of
    // the struct shifts every later value.
    static const QList<DesignerKind> kinds{
        {KindText, "- Text -", "Text", "Text hinzufügen", "insert-text", "&Text...", &NewElements::text,
         makePanel<TextPanel>, false, true, false, anchorOffset},
        {KindBlock, "- Textblock -", "TextBlock", "Textblock hinzufügen", "", "Te&xtblock", &NewElements::block,
         makePanel<TextBlockPanel>},
        {KindPicture, "- Bild -", "Picture", "Bild hinzufügen", "insert-image", "&Bild...", &NewElements::picture,
         makePanel<PicturePanel>, true},
        {KindLine, "- Linie -", "Line", "Linie hinzufügen", "draw-line", "&Linie", &NewElements::line,
         makePanel<LinePanel>, false, false, true},
        {KindFrame, "- Rahmen -", "Border", "Rahmen hinzufügen", "draw-rectangle", "&Rahmen", &NewElements::frame,
         makePanel<FramePanel>, false, false, false, nullptr, frameBorder},
        {KindBarcode, "- Code -", "Barcode", "Barcode hinzufügen", "", "Bar&code", &NewElements::barcode,
         makePanel<BarcodePanel>},
    };
    return kinds;
}

const DesignerKind *designerKind(ElementKind kind)
{
    // Bound by reference so that the returned pointer leads into the static list and stays valid;
    // a copy would be gone on return.
    for (const DesignerKind &k : designerKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}
