// SPDX-License-Identifier: GPL-2.0-or-later
#include "newelements.h"

#include "documenthistory.h"
#include "dragcontroller.h"
#include "editingcontext.h"
#include "editstate.h"
#include "labelview.h"
#include "picturefile.h"
#include "units.h"
#include "userprompts.h"

// Makes each new element in the same pattern: a fresh step key, a history edit under that key
// which adds the record and fills it, then place(), which sets the grab offset and starts the
// placing drag under the same key. The shared key is what ties the creation to the later drop. The
// starting point comes from corner(), which adds 5 mm to both scroll values, so it follows the
// part of the label in view. pictureAt departs from the pattern: its point comes from the caller,
// no drag starts, and the element is made current at once.
QPointF NewElements::corner() const
{
    // 5 mm inside the label point shown at the view's top-left corner.
    const ScrollContainer *csp = m_ctx.view().cspPaper();
    return QPointF(csp->HValue() + 5, csp->VValue() + 5);
}

bool NewElements::text()
{
    LabelDocument &doc = m_ctx.document();
    const std::optional<QString> answer =
        m_ctx.prompts().input(QStringLiteral("Text eingeben:"), QString(), QStringLiteral("Textfeld"));
    // A cancelled dialog gives no value and an empty caption gives an empty string. Both leave
    // before a step key or a record exists, so the history is untouched.
    if (!answer || answer->isEmpty())
        return false;
    const QPointF at = corner();
    const QString key = m_ctx.drag().newStepKey();
    // Declared outside the lambda because the edit runs it at once and place() needs the number
    // afterwards.
    int idx = 0;
    m_ctx.history().edit(QStringLiteral("Neuer Text"), [&] {
        idx = doc.NewElement(KindText);
        doc.modify<TextObject>(idx, [&](TextObject &t) {
            t.Kind = QStringLiteral("0");
            t.Caption = *answer;
            t.Left = float(at.x());
            t.Top = float(at.y());
        });
    }, key);
    // Pending events run after the record is filled and before the drag starts. The element must
    // still be found under idx afterwards, since place() refers to it by kind and number.
    m_ctx.prompts().processEvents();
    // No width or height is set for a text here, so the size for the grab is asked of the
    // document, which measures it.
    place({KindText, idx}, doc.textExtent(idx), key);
    return true;
}

bool NewElements::picture()
{
    const QString path = m_ctx.PickPictureFile();
    if (path.isEmpty())
        return false;
    // Nothing is made from a file that does not load.
    const LabelPicture pic = loadPictureOrSay(m_ctx.prompts(), path);
    if (pic.isNull())
        return false;
    // The key is taken only after the picture has loaded, so a cancelled or failed choice leaves
    // no trace in the history.
    const QString key = m_ctx.drag().newStepKey();
    // Unseen until it is dropped.
    const int idx = addPicture(path, pic, corner(), key, true);
    m_ctx.prompts().processEvents();
    // The natural size is also what addPicture stores as Width and Height, so the mouse holds the
    // picture at its middle.
    place({KindPicture, idx}, pic.naturalSizeMm(), key);
    return true;
}

bool NewElements::pictureAt(const QString &path, QPointF mm)
{
    const LabelPicture pic = loadPictureOrSay(m_ctx.prompts(), path);
    if (pic.isNull())
        return false;
    // Halves go to the even neighbour: a drop at 12.5, 7.5 mm puts the corner at 12, 8.
    const QPointF at(roundHalfEven(mm.x()), roundHalfEven(mm.y()));
    const QString key = m_ctx.drag().newStepKey();
    // addPicture opens its own edit inside this one, with the same text and key, so that both
    // belong to a single step.
    m_ctx.history().edit(QStringLiteral("Neues Bild"), [&] {
        const int idx = addPicture(path, pic, at, key, false);
        m_ctx.editState().setCurrent({KindPicture, idx});
        m_ctx.ShowObjectPanel();
    }, key);
    return true;
}

// Adds a picture record of the picture's natural size in mm, with its top-left corner at the given
// point, and returns its index. The caller passes the loaded picture, which must not be null, and
// the key that joins this edit to its own step.
int NewElements::addPicture(const QString &path, const LabelPicture &pic, QPointF at, const QString &stepKey,
                            bool hidden)
{
    LabelDocument &doc = m_ctx.document();
    const QSizeF own = pic.naturalSizeMm();
    int idx = 0;
    m_ctx.history().edit(QStringLiteral("Neues Bild"), [&] {
        idx = doc.NewElement(KindPicture);
        // Hidden before the record is filled, so the view has no finished picture to show at the
        // corner while the user moves the mouse to the label.
        if (hidden)
            m_ctx.view().setElementHidden({KindPicture, idx}, true);
        doc.modify<PictureObject>(idx, [&](PictureObject &b) {
            b.FileName = path;
            b.picture = pic;
            b.Stretch = false;
            b.Width = float(own.width());
            b.Height = float(own.height());
            b.Left = float(at.x());
            b.Top = float(at.y());
        });
    }, stepKey);
    return idx;
}

bool NewElements::line()
{
    LabelDocument &doc = m_ctx.document();
    // The records hold floats, so the point is narrowed once here and the same values serve the
    // record and the overlay.
    const float x = float(corner().x()), y = float(corner().y());
    const QString key = m_ctx.drag().newStepKey();
    int idx = 0;
    m_ctx.history().edit(QStringLiteral("Neue Linie"), [&] {
        idx = doc.NewElement(KindLine);
        doc.modify<LineObject>(idx, [&](LineObject &l) {
            l.Vertical = QStringLiteral("0");
            l.X1 = x;
            l.Y1 = y;
            // A horizontal line of 20 mm: with the view unscrolled it runs from 5, 5 to 25, 5.
            l.X2 = x + 20;
            l.Y2 = y;
        });
        // Provisional overlay until the first drop.
        doc.setProvisionalOverlay({KindLine, idx}, HitOverlay{x, y, 20, 1});
    }, key);
    m_ctx.prompts().processEvents();
    // A line is held by its overlay, not by its two ends. With the provisional 20 by 1 mm the grab
    // offset is 10, 0, because half of 1 drops to 0.
    const HitOverlay o = doc.lbl_Invis.value(idx);
    place({KindLine, idx}, QSizeF(o.Width, o.Height), key);
    return true;
}

bool NewElements::frame()
{
    LabelDocument &doc = m_ctx.document();
    const float x = float(corner().x()), y = float(corner().y());
    const QString key = m_ctx.drag().newStepKey();
    int idx = 0;
    m_ctx.history().edit(QStringLiteral("Neuer Rahmen"), [&] {
        idx = doc.NewElement(KindFrame);
        doc.modify<FrameObject>(idx, [&](FrameObject &f) {
            f.Left = x;
            f.Top = y;
            f.Width = 20;
            f.Height = 10;
            f.FillColor = ColorWhite;
        });
    }, key);
    m_ctx.prompts().processEvents();
    // As with a line, the size is read from the overlay table. No provisional entry is set for a
    // frame here, so the document must have made one by now; otherwise value() gives a default
    // overlay.
    const HitOverlay o = doc.lbl_InvisR.value(idx);
    place({KindFrame, idx}, QSizeF(o.Width, o.Height), key);
    return true;
}

bool NewElements::barcode()
{
    LabelDocument &doc = m_ctx.document();
    const float x = float(corner().x()), y = float(corner().y());
    const QString key = m_ctx.drag().newStepKey();
    int idx = 0;
    m_ctx.history().edit(QStringLiteral("Neuer Barcode"), [&] {
        idx = doc.NewElement(KindBarcode);
        // Code 128 takes digits and letters alike; at this size any scanner reads it.
        doc.modify<BarcodeObject>(idx, [&](BarcodeObject &c) {
            c.Kind = QStringLiteral("0");
            c.Caption = QStringLiteral("12345678");
            c.Symbology = 20;
            c.Left = x;
            c.Top = y;
            c.Width = 40;
            c.Height = 15;
        });
    }, key);
    m_ctx.prompts().processEvents();
    // A barcode is held by its own record. 40 by 15 mm gives a grab offset of 20, 7.
    const BarcodeObject c = doc.lbl_Code.value(idx);
    place({KindBarcode, idx}, QSizeF(c.Width, c.Height), key);
    return true;
}

bool NewElements::block()
{
    LabelDocument &doc = m_ctx.document();
    const float x = float(corner().x()), y = float(corner().y());
    const QString key = m_ctx.drag().newStepKey();
    int idx = 0;
    // Room for an address of four lines in the prototype's font; its lines are typed in the panel.
    m_ctx.history().edit(QStringLiteral("Neuer Textblock"), [&] {
        idx = doc.NewElement(KindBlock);
        doc.modify<TextBlockObject>(idx, [&](TextBlockObject &b) {
            b.Left = x;
            b.Top = y;
            b.Width = 60;
            b.Height = 25;
            // Looks for the text at index 0 without creating it. If there is none, the block keeps
            // the font its new record came with.
            if (const auto t = doc.lbl_Text.constFind(0); t != doc.lbl_Text.constEnd()) {
                b.FontName = t->FontName;
                b.FontSize = t->FontSize;
            }
        });
    }, key);
    m_ctx.prompts().processEvents();
    // A copy of the record, read after the events have run; 60 by 25 mm gives a grab offset of 30,
    // 12.
    const TextBlockObject b = doc.table<TextBlockObject>().value(idx);
    place({KindBlock, idx}, QSizeF(b.Width, b.Height), key);
    return true;
}

// The offset is set first so that the drag begins with it. The division is between whole numbers:
// 12.5 mm rounds to 12 and gives 6, while 15 mm gives 7 and not 7.5.
void NewElements::place(ElementRef ref, QSizeF grabSizeMm, const QString &stepKey)
{
    // Half the size, rounded to whole mm first, remainder dropped.
    m_ctx.editState().setGrabOffset(QPointF(roundHalfEvenInt(grabSizeMm.width()) / 2, roundHalfEvenInt(grabSizeMm.height()) / 2));
    m_ctx.drag().startPlacing(ref, stepKey);
}
