// SPDX-License-Identifier: GPL-2.0-or-later
#include "picturepanel.h"

#include "editingcontext.h"
#include "documenthistory.h"
#include "editstate.h"
#include "picturefile.h"
#include "sharedcontrols.h"
#include "userprompts.h"
#include "valueslider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

namespace {

// One decimal matches the slider's steps of a tenth; a zoom of 2.5 reads 2,5 under a German
// locale.
QString zoomText(double zoom)
{
    return QLocale().toString(zoom, 'f', 1);
}

} // namespace

// Builds the file row and the zoom slider. Data flows two ways: refresh copies the element into
// the controls, while the sliders and the file button change the element through edit() and
// modify(). The same panel serves a picture element and the background, and picture() and modify()
// hide that difference from the other methods.
PicturePanel::PicturePanel(EditingContext &ctx, SharedControls &shared, QWidget *parent)
    : ObjectPanel(KindPicture, QStringLiteral("Bild"), ctx, shared, parent)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 0, 0, 0);
    m_info = new QLabel(QStringLiteral("Grafikdatei"), this);
    m_info->setObjectName(QStringLiteral("lblTBBildInfo"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("txtObjBildText"));
    m_file->setReadOnly(true);
    m_file->setAccessibleName(QStringLiteral("Grafikdatei"));
    // Room for a usual path; a longer one shows its end, the file name, and the whole path as a tip.
    m_file->setMinimumWidth(m_file->fontMetrics().averageCharWidth() * 40);
    // textChanged also fires for setText, so the tip follows although the field is read-only.
    connect(m_file, &QLineEdit::textChanged, m_file, &QLineEdit::setToolTip);
    m_info->setBuddy(m_file);
    auto *zoomCaption = new QLabel(QStringLiteral("Zoom"), this);
    zoomCaption->setObjectName(QStringLiteral("lblObjBildZoomCaption"));
    m_zoom = new ValueSlider(Qt::Horizontal, QStringLiteral("sliObjBildZoom"), QStringLiteral("lblObjBildZoom"),
                             QStringLiteral("Zoom"), ctx.prompts(), this);
    // The values 1 to 50 stand for zooms of 0.1 to 5.0.
    m_zoom->setRange(1, 50, 2);
    // The slider counts tenths; the box shows and takes the zoom itself.
    m_zoom->setTypedForm(1, QString());
    m_zoom->setValue(10);
    m_zoom->action = [this](int v) { zoomChanged(v); };
    // Once the slider is let go, its next move starts a new undo step.
    connect(m_zoom, &ValueSlider::settled, this, [this] { context().history().breakMerge(); });
    zoomCaption->setBuddy(m_zoom->slider());
    grid->addWidget(m_info, 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0, 1, 2);
    grid->addWidget(zoomCaption, 2, 0);
    grid->addWidget(m_zoom->slider(), 3, 0);
    grid->addWidget(m_zoom->valueLabel(), 3, 1);
    contentLayout()->addLayout(grid);
    contentLayout()->addStretch(1);
}

// The background picture lives outside the element table, so it is looked for first. The result is
// empty for another kind or for an index no longer in the table, and callers leave early on that.
std::optional<PictureObject> PicturePanel::picture() const
{
    const ElementRef ref = current();
    if (ref.isBackground())
        return document().img_BPic;
    if (ref.kind == KindPicture && document().lbl_Bild.contains(ref.index))
        return document().lbl_Bild.value(ref.index);
    return std::nullopt;
}

// Picks the target as picture() does, but does not check the index, so callers test picture()
// first. It opens no undo step itself and is called inside edit().
void PicturePanel::modify(const std::function<void(PictureObject &)> &f)
{
    const ElementRef ref = current();
    if (ref.isBackground())
        document().modifyBackground(f);
    else if (ref.kind == KindPicture)
        document().modify<PictureObject>(ref.index, f);
}

void PicturePanel::showZoom(double zoom)
{
    // The slider ends at 50, while the label takes the text of the ratio itself: a zoom of 7.3
    // asks the slider for 73, and the label still shows 7.3.
    m_zoom->setValue(zoom * 10);
    m_zoom->valueLabel()->setText(zoomText(zoom));
}

void PicturePanel::refresh()
{
    const std::optional<PictureObject> b = picture();
    if (!b)
        return;
    m_info->setText(current().isBackground() ? QStringLiteral("Grafik Hintergrundbild")
                                             : QStringLiteral("Grafikdatei"));
    shared().x().setValue(b->Left);
    shared().y().setValue(b->Top);
    m_file->setText(b->FileName);
    // For a stretched picture the zoom is the ratio of widths: 60 mm shown against 40 mm natural
    // gives 1.5, so the slider gets 15. The test for a width above 0 prevents a division by zero.
    const QSizeF own = b->picture.naturalSizeMm();
    if (b->Stretch && own.width() > 0)
        showZoom(b->Width / own.width());
    else
        showZoom(1);
}

void PicturePanel::fill()
{
    const std::optional<PictureObject> b = picture();
    if (!b)
        return;
    // The sliders must hold this element's values before run() passes them to the position
    // actions, or the values of the element shown before would be written into it.
    refresh();
    shared().x().run();
    shared().y().run();
    EditState &state = context().editState();
    const QSizeF own = b->picture.naturalSizeMm();
    if (b->Stretch && own.width() > 0 && own.height() > 0) {
        // The height follows the width's ratio again.
        const double zoom = b->Width / own.width();
        // zoomChanged scales from this size, so it has to be known before the user moves the
        // slider. With a natural size of 40x30 and a stored size of 60x50 the zoom is 1.5, and the
        // height becomes 45.
        state.setNaturalSize(own);
        edit(QStringLiteral("Zoom"), [&] {
            modify([&](PictureObject &p) {
                p.Stretch = true;
                p.Width = float(own.width() * zoom);
                p.Height = float(own.height() * zoom);
            });
        });
        showZoom(zoom);
    } else {
        // Without stretching, or without a usable natural size, the element's present size counts
        // as zoom 1, so a later zoom of 2 doubles what is shown now.
        state.setNaturalSize(QSizeF(b->Width, b->Height));
        showZoom(1);
    }
}

// Reached from the shared slider's action, both when the user moves it and when fill runs it. The
// control name lets the moves of one drag merge into one undo step.
void PicturePanel::positionXChanged(int value)
{
    if (!picture())
        return;
    edit(QStringLiteral("Position"), [&] { modify([&](PictureObject &p) { p.Left = float(value); }); },
         QStringLiteral("sliObjX"));
    updateMark();
}

// The vertical slider has a control name of its own, so its moves do not merge with horizontal
// ones.
void PicturePanel::positionYChanged(int value)
{
    if (!picture())
        return;
    edit(QStringLiteral("Position"), [&] { modify([&](PictureObject &p) { p.Top = float(value); }); },
         QStringLiteral("sliObjY"));
    updateMark();
}

// Scales from the natural size in the edit state and not from the element's present size, so
// successive moves do not multiply: from 40x30, slider value 15 gives 60x45 and then 20 gives
// 80x60.
void PicturePanel::zoomChanged(int value)
{
    if (!picture())
        return;
    const double zoom = value / 10.0;
    EditState &state = context().editState();
    edit(QStringLiteral("Zoom"), [&] {
        // 10 / 10.0 is exactly 1, so the comparison needs no tolerance.
        if (zoom != 0 && zoom != 1) {
            const QSizeF n = state.NaturalSize();
            modify([&](PictureObject &p) {
                p.Stretch = true;
                p.Width = float(n.width() * zoom);
                p.Height = float(n.height() * zoom);
            });
        } else {
            // Unstretched, the picture takes its own size.
            modify([&](PictureObject &p) {
                p.Stretch = false;
                // An element without a loaded picture keeps the size it has.
                if (!p.picture.isNull()) {
                    const QSizeF own = p.picture.naturalSizeMm();
                    p.Width = float(own.width());
                    p.Height = float(own.height());
                }
            });
            // The element is read again because its size may just have changed; that size is the
            // base for the next zoom.
            const std::optional<PictureObject> now = picture();
            state.setNaturalSize(QSizeF(now->Width, now->Height));
        }
    }, QStringLiteral("sliObjBildZoom"));
    updateMark();
}

void PicturePanel::fileButtonClicked()
{
    const QString path = context().PickPictureFile();
    if (!path.isEmpty())
        setFileText(path);
}

// The new picture is loaded before the edit begins, so a file that fails to load leaves neither a
// changed element nor an undo step. Giving the name the element already has does not load the file
// again.
void PicturePanel::setFileText(const QString &path)
{
    const std::optional<PictureObject> b = picture();
    if (!b || path == b->FileName)
        return;
    // The element keeps its picture when the file does not load.
    const LabelPicture pic = loadPictureOrSay(context().prompts(), path);
    if (pic.isNull())
        return;
    m_file->setText(path);
    edit(QStringLiteral("Grafikdatei"), [&] {
        modify([&](PictureObject &p) {
            // The new picture first goes in unstretched at its own size, and the zoom is applied
            // afterwards.
            p.Stretch = false;
            p.picture = pic;
            p.FileName = path;
            const QSizeF own = pic.naturalSizeMm();
            p.Width = float(own.width());
            p.Height = float(own.height());
        });
        // This must come before zoomChanged, which would otherwise scale from the previous
        // picture's size. With the slider at 20, a new picture of 30x20 mm ends up at 60x40.
        context().editState().setNaturalSize(QSizeF(picture()->Width, picture()->Height));
        zoomChanged(m_zoom->value());
    });
    updateMark();
}

std::optional<QRectF> PicturePanel::markRect() const
{
    // Only a picture element gets a mark; the background yields no rectangle.
    const std::optional<PictureObject> b = picture();
    if (!b || current().isBackground())
        return std::nullopt;
    return QRectF(b->Left, b->Top, b->Width, b->Height);
}
