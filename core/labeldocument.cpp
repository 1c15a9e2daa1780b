// SPDX-License-Identifier: GPL-2.0-or-later
#include "labeldocument.h"
#include "barcodeencoder.h"
#include "numberform.h"
#include "textmetrics.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Carries out the edits on a label and tells the views about them through signals. Elements live
// in one table per kind, where index 0 is the prototype; visitKind turns a kind known at run time
// into its typed table. Table, overlay, count and stacking order have to agree, so they are
// changed together and before the signal goes out. Undo takes the whole with state() and puts it
// back with setState(), which reports just the differences. Sheet sizes build on each other: paper
// and mode first, then deriveLabelSize().
void SheetFormat::setPaperMode(int mode)
{
    PaperMode = static_cast<std::int16_t>(mode);
    if (mode == 1) {
        PaperWidth = Paper.height;
        PaperHeight = Paper.width;
    } else {
        PaperWidth = Paper.width;
        PaperHeight = Paper.height;
    }
}

// Applies the stored mode again, so a landscape sheet stays landscape: paper of 210 x 297 in mode
// 1 gives PaperWidth 297 and PaperHeight 210.
void SheetFormat::setPaper(const SheetPaper &paper)
{
    Paper = paper;
    setPaperMode(PaperMode);
}

// Reads PaperWidth and PaperHeight, so paper and mode must be set before. LabelsX and LabelsY are
// divisors and must be at least 1, while a default SheetFormat has 0. Width 210, margins 6 and 6,
// three labels with gaps of 3: (210 - 12 - 6) / 3 = 64.
void SheetFormat::deriveLabelSize()
{
    // Single precision throughout, the gap product formed before it is subtracted.
    const float gapsX = float(LabelsX - 1) * DifX;
    const float gapsY = float(LabelsY - 1) * DifY;
    LabelWidth = (PaperWidth - BLeft - BRight - gapsX) / float(LabelsX);
    LabelHeight = (PaperHeight - BTop - BBottom - gapsY) / float(LabelsY);
}

// The margins are read, not set, so they must be in place before the call.
void SheetFormat::setRollLabel(float width, float height)
{
    LabelsX = LabelsY = 1;
    DifX = DifY = 0;
    // Must come before setPaper(), which applies the mode again: with 1 left here the page's width
    // and height would be swapped.
    PaperMode = 0;
    setPaper({PaperKind::Roll, width + BLeft + BRight, height + BTop + BBottom});
    // Taken as given: the sum and difference need not give the same float back.
    LabelWidth = width;
    LabelHeight = height;
}

// The numeric value of Kind ("0", " 1", "4abc"), read as a 16-bit field of the
// file is read: " 1.5" is 2, " 2.5" is 2. Beyond 16 bits: no kind at all.
static int textKindOf(const QString &kind)
{
    // The forms the writer stores ("0", " 4") without the general reader: asked
    // for every text of every label printed.
    const qsizetype n = kind.size();
    // isDigit() is also true for digits of other scripts, for which subtracting '0' would give
    // nonsense; the test against 0x80 keeps to ASCII. "12" has no leading blank and goes to the
    // general reader.
    if (n >= 1 && n <= 2 && (n == 1 || kind[0] == u' ') && kind[n - 1].isDigit() && kind[n - 1].unicode() < 0x80)
        return kind[n - 1].unicode() - u'0';
    // -1 equals none of the TextKind values.
    return numberform::toInt16(numberform::leadingNumber(kind)).value_or(-1);
}
int TextObject::textKind() const { return textKindOf(Kind); }

int BarcodeObject::textKind() const { return textKindOf(Kind); }
// Any value other than 0 is vertical, fractions too (" .5").
bool LineObject::isVertical() const { return numberform::leadingNumber(Vertical) != 0; }

// The added 1 gives a line without thickness an area to hit: X 10 to 50 at Y 20 makes an overlay
// 41 wide and 1 high.
HitOverlay HitOverlay::forLine(const LineObject &l)
{
    return {l.X1, l.Y1, (l.X2 - l.X1) + 1, (l.Y2 - l.Y1) + 1};
}

HitOverlay HitOverlay::forFrame(const FrameObject &f)
{
    return {f.Left, f.Top, f.Width, 2};
}

LabelDocument::LabelDocument(QObject *parent) : QObject(parent)
{
    // NewElement() copies the entry at index 0, while indices(), contains() and the like pass over
    // it.
    forEachElementType([this]<class T>(std::type_identity<T>) { std::get<KindTable<T>>(m_tables).elements.insert(0, T{}); });
    m_background.Left = 1;
    m_background.Top = 1;
}

namespace {

// The entry of dir named name in any letter case, as Windows finds it; exact first.
QString entryIgnoringCase(const QString &dir, const QString &name)
{
    // The listing below leaves these two out, so they are joined to the folder without a search.
    if (name == u"." || name == u"..")
        return QDir(dir).filePath(name);
    if (QFileInfo::exists(QDir(dir).filePath(name)))
        return QDir(dir).filePath(name);
    // Hidden and system entries are listed too, so a file with such an attribute is still found.
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(e);
    return {};
}

// A path as a Windows machine wrote it ("C:\BILDER\LOGO.BMP", "bilder\logo.bmp"),
// looked up in the label's folder: the path below it, then the file name alone.
QString findWindowsPath(const QString &stored, const QString &folder)
{
    QString p = stored;
    p.replace(u'\\', u'/');
    // "C:\BILDER\LOGO.BMP" is "/BILDER/LOGO.BMP" after this and splits into BILDER and LOGO.BMP,
    // to be looked up below the label's folder.
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter())
        p.remove(0, 2);
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString at = folder;
    // Descends one part at a time, and each step continues from the spelling found on disk. The
    // first part without a match empties the path and ends the descent.
    for (const QString &part : parts) {
        at = entryIgnoringCase(at, part);
        if (at.isEmpty())
            break;
    }
    if (!at.isEmpty())
        return QDir::cleanPath(at);
    // The folders of the other machine may not exist here, so LOGO.BMP is tried directly in the
    // label's folder.
    const QString alone = entryIgnoringCase(folder, parts.back());
    return alone.isEmpty() ? QString() : QDir::cleanPath(alone);
}

} // namespace

// Tries the name as written, then the Windows lookup. If neither finds anything, the plain path is
// returned, so a result need not exist and callers have to check.
QString LabelDocument::resolvePath(const QString &stored) const
{
    // Without this an empty name would resolve to the folder itself.
    if (stored.isEmpty() || baseFolder.isEmpty())
        return stored;
    const QString plain = QDir::isAbsolutePath(stored) ? stored : QDir::cleanPath(QDir(baseFolder).filePath(stored));
    if (QFileInfo::exists(plain))
        return plain;
    const QString found = findWindowsPath(stored, baseFolder);
    return found.isEmpty() ? plain : found;
}

// Empties the label but keeps the sheet, baseFolder, filePath and the prototypes, since indices()
// does not list index 0. New elements therefore still start from the prototypes' current fields.
void LabelDocument::ClearLabel()
{
    m_objectCount = 0;
    m_background.picture = LabelPicture{};
    m_background.FileName.clear();
    m_background.Left = 1;
    m_background.Top = 1;
    m_background.Stretch = false;
    link = DatabaseLink{};
    importReport.clear();
    importLeftOut = false;
    if (!m_printChoice.isEmpty()) {
        m_printChoice = PrintChoice{};
        emit printChoiceChanged();
    }
    CheckDbLink();
    // erase() does not count, hence the counter set to 0 above. indices() returns a list of its
    // own, so removing entries does not disturb the loop.
    for (ElementKind kind : kTableKinds)
        for (int idx : indices(kind))
            erase({kind, idx});
    forEachElementType([this]<class T>(std::type_identity<T>) { std::get<KindTable<T>>(m_tables).overlays.clear(); });
    m_stacking.clear();
    emit backgroundChanged();
    // Sent last, when elements, stacking and background are already reset.
    emit cleared();
}

// Needed for the QSet in sendToBack(). It covers the same two fields as operator==, so equal refs
// hash alike.
size_t qHash(const ElementRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, int(ref.kind), ref.index);
}

// The index stays 0 if the kind has no table, because the lambda that calls add() does not run
// then.
int LabelDocument::NewElement(ElementKind kind)
{
    int idx = 0;
    visitKind(kind, [&]<class T>(std::type_identity<T>) { idx = add(table<T>().value(0)); });
    return idx;
}

// Stops at the 16-bit limit instead of wrapping round to a negative count.
void LabelDocument::countUp()
{
    if (m_objectCount < INT16_MAX)
        ++m_objectCount;
}

void LabelDocument::countDown()
{
    if (m_objectCount > INT16_MIN)
        --m_objectCount;
}

void LabelDocument::addBackground(const BackgroundPicture &background)
{
    countUp();
    modifyBackground([&background](BackgroundPicture &b) { b = background; });
}

void LabelDocument::loadFinished() { emit backgroundChanged(); }

// Does not test whether the index exists and would send the signal regardless; remove() and
// ClearLabel() pass existing ones. The entry has left table and stacking before the signal, so a
// slot calling contains() gets false.
void LabelDocument::erase(ElementRef ref)
{
    const bool known = visitKind(ref.kind, [&]<class T>(std::type_identity<T>) {
        auto &t = std::get<KindTable<T>>(m_tables);
        t.elements.remove(ref.index);
        t.overlays.remove(ref.index);
    });
    if (!known)
        return;
    m_stacking.removeAll(ref);
    emit elementRemoved(ref.kind, ref.index);
}

QList<int> LabelDocument::indices(ElementKind kind) const
{
    QList<int> out;
    visitKind(kind, [&]<class T>(std::type_identity<T>) {
        const QMap<int, T> &m = table<T>();
        for (auto it = m.keyBegin(); it != m.keyEnd(); ++it)
            if (*it > 0)
                out.append(*it);
    });
    return out;
}

bool LabelDocument::contains(ElementRef ref) const
{
    // The file name decides, not the decoded picture: a background whose picture is null still
    // counts as present.
    if (ref.kind == KindBackground)
        return !img_BPic.FileName.isEmpty();
    if (ref.index <= 0)
        return false;
    bool in = false;
    visitKind(ref.kind, [&]<class T>(std::type_identity<T>) { in = table<T>().contains(ref.index); });
    return in;
}

QRectF LabelDocument::bounds(ElementRef ref) const
{
    if (!contains(ref))
        return {};
    if (ref.kind == KindBackground)
        return ElementDescriptor<PictureObject>::bounds(img_BPic);
    QRectF r;
    visitKind(ref.kind, [&]<class T>(std::type_identity<T>) { r = ElementDescriptor<T>::bounds(table<T>()[ref.index]); });
    return r;
}

std::optional<HitOverlay> LabelDocument::overlay(ElementRef ref) const
{
    std::optional<HitOverlay> out;
    visitKind(ref.kind, [&]<class T>(std::type_identity<T>) {
        const QMap<int, HitOverlay> &m = overlays<T>();
        if (const auto it = m.constFind(ref.index); ref.index > 0 && it != m.constEnd())
            out = *it;
    });
    return out;
}

void LabelDocument::moveTo(ElementRef ref, QPointF topLeft)
{
    if (!contains(ref))
        return;
    if (ref.kind == KindBackground) {
        modifyBackground([&](BackgroundPicture &b) { ElementDescriptor<PictureObject>::move(b, topLeft); });
        return;
    }
    visitKind(ref.kind, [&]<class T>(std::type_identity<T>) {
        modify<T>(ref.index, [&](T &e) { ElementDescriptor<T>::move(e, topLeft); });
    });
}

bool LabelDocument::remove(ElementRef ref)
{
    if (!contains(ref))
        return false;
    // Lowered before the change, so slots called by the signals below read the new count.
    countDown();
    if (ref.kind == KindBackground) {
        modifyBackground([](BackgroundPicture &b) {
            b.picture = LabelPicture{};
            b.FileName.clear();
            b.Left = 1;
            b.Top = 1;
            b.Stretch = false;
        });
        return true;
    }
    erase(ref);
    return true;
}

ElementRef LabelDocument::copy(ElementRef ref)
{
    if (!contains(ref))
        return {};
    int idx = 0;
    const ElementKind kind = ref.kind == KindBackground ? KindPicture : ref.kind;
    visitKind(kind, [&]<class T>(std::type_identity<T>) {
        // The lambda is compiled for each element type, but the background can only be added as a
        // PictureObject, so that choice must be made at compile time.
        if constexpr (std::is_same_v<T, PictureObject>)
            idx = add(ref.kind == KindBackground ? img_BPic : table<T>()[ref.index]);
        else
            idx = add(table<T>()[ref.index]);
    });
    return {kind, idx};
}

void LabelDocument::deleteObject(ElementRef ref)
{
    // remove() lowers the count itself when it succeeds, so this step is left for a background
    // without a file.
    if (!remove(ref) && ref.isBackground())
        countDown();
}

void LabelDocument::forEachInStackingOrder(const std::function<void(ElementRef)> &fn) const
{
    if (!img_BPic.FileName.isEmpty())
        fn(ElementRef::background());
    // A copy: the callback may be the last user of a document that changes meanwhile.
    const QList<ElementRef> order = m_stacking;
    for (const ElementRef &ref : order)
        fn(ref);
}

// The change runs on a copy, so the document keeps its old background until the callback returns.
// The signal follows even if nothing differs.
void LabelDocument::modifyBackground(const std::function<void(BackgroundPicture &)> &change)
{
    BackgroundPicture b = img_BPic;
    change(b);
    m_background = b;
    emit backgroundChanged();
}

// Derives nothing by itself: a callback that changes margins or counts must call deriveLabelSize()
// if the label size is to follow.
void LabelDocument::modifySheet(const std::function<void(SheetFormat &)> &change)
{
    SheetFormat s = sheet;
    change(s);
    sheet = s;
    emit sheetChanged();
}

void LabelDocument::modifyLink(const std::function<void(DatabaseLink &)> &change)
{
    DatabaseLink l = link;
    change(l);
    link = l;
    CheckDbLink();
}

void LabelDocument::setPrintChoice(const PrintChoice &choice)
{
    // A slot that sets the same choice again ends here, so no further signal follows.
    if (choice == m_printChoice)
        return;
    m_printChoice = choice;
    emit printChoiceChanged();
}

void LabelDocument::setTableNames(const QStringList &names)
{
    TableNames = names;
    emit linkChanged();
}

void LabelDocument::setFieldNames(const QStringList &names)
{
    FieldNames = names;
    emit linkChanged();
}

void LabelDocument::setProvisionalOverlay(ElementRef ref, const HitOverlay &overlay)
{
    if (ref.index <= 0)
        return;
    bool laid = false;
    visitKind(ref.kind, [&]<class T>(std::type_identity<T>) {
        auto &overlays = std::get<KindTable<T>>(m_tables).overlays;
        // Replaces an overlay that is already there and does not create one, so overlays do not
        // appear for elements without them.
        if (ElementDescriptor<T>::hasOverlay && overlays.contains(ref.index)) {
            overlays[ref.index] = overlay;
            laid = true;
        }
    });
    if (laid)
        emit elementChanged(ref.kind, ref.index);
}

void LabelDocument::bringToFront(ElementRef ref)
{
    // removeOne() also serves as the test for presence: an unknown ref changes nothing and sends
    // no signal.
    if (!m_stacking.removeOne(ref))
        return;
    m_stacking.append(ref);
    emit stackingChanged();
}

void LabelDocument::sendToBack(ElementRef ref)
{
    if (!m_stacking.removeOne(ref))
        return;
    m_stacking.prepend(ref);
    emit stackingChanged();
}

void LabelDocument::sendToBack(const QList<ElementRef> &refs)
{
    // One pass: sending each to the back in turn moves the whole order each time.
    const QSet<ElementRef> moving(refs.cbegin(), refs.cend());
    QList<ElementRef> order;
    order.reserve(m_stacking.size());
    QSet<ElementRef> present;
    for (const ElementRef &r : std::as_const(m_stacking))
        if (moving.contains(r))
            present.insert(r);
    // Walks backwards because the last one sent ends up backmost: order A B C D with refs B, D
    // becomes D B A C. Taking each ref out of present skips unknown refs and lets the last mention
    // of a duplicate count.
    for (auto it = refs.crbegin(); it != refs.crend(); ++it)
        if (present.remove(*it))
            order.append(*it);
    for (const ElementRef &r : std::as_const(m_stacking))
        if (!moving.contains(r))
            order.append(r);
    m_stacking = std::move(order);
    emit stackingChanged();
}

DocumentState LabelDocument::state() const
{
    // The values are matched by position, so their order must follow the members of DocumentState.
    return DocumentState{sheet,        m_tables,   img_BPic,   link,        m_printChoice,
                         LinkComplete, TableNames, FieldNames, m_objectCount, m_stacking};
}

// Emits removed, added and changed for the elements of one table that differ.
template <class T> static void diffTable(const KindTable<T> &before, const KindTable<T> &after, LabelDocument &doc)
{
    const ElementKind kind = ElementDescriptor<T>::kind;
    // Key 0 is held back here and for added entries, as the prototype is no element to the views.
    // A changed prototype is reported below, with index 0.
    for (auto it = before.elements.constBegin(); it != before.elements.constEnd(); ++it)
        if (it.key() > 0 && !after.elements.contains(it.key()))
            emit doc.elementRemoved(kind, it.key());
    for (auto it = after.elements.constBegin(); it != after.elements.constEnd(); ++it) {
        const auto old = before.elements.constFind(it.key());
        if (old == before.elements.constEnd()) {
            // With elements 1 and 3 before and 1 and 4 after, 3 is reported as removed, 4 as
            // added, and 1 as changed only if its fields or overlay differ.
            if (it.key() > 0)
                emit doc.elementAdded(kind, it.key());
        } else if (!(*old == *it) || before.overlays.value(it.key()) != after.overlays.value(it.key())) {
            emit doc.elementChanged(kind, it.key());
        }
    }
}

// All members are assigned before the first signal, so a slot sees the complete new state and not
// a mixture. The count has no signal of its own.
void LabelDocument::setState(const DocumentState &s)
{
    const DocumentState old = state();
    sheet = s.sheet;
    // Assigned in place: lbl_Text and the other references are bound to the maps inside m_tables
    // and go on showing the current content.
    m_tables = s.tables;
    m_background = s.background;
    link = s.link;
    m_printChoice = s.printChoice;
    LinkComplete = s.linkComplete;
    TableNames = s.tableNames;
    FieldNames = s.fieldNames;
    m_objectCount = s.objectCount;
    m_stacking = s.stacking;

    forEachElementType([&]<class T>(std::type_identity<T>) {
        diffTable(std::get<KindTable<T>>(old.tables), std::get<KindTable<T>>(s.tables), *this);
    });
    if (old.stacking != s.stacking)
        emit stackingChanged();
    // operator== ignores the decoded picture, so a picture that appeared or vanished under the
    // same file name is caught by comparing isNull().
    if (!(old.background == s.background) || old.background.picture.isNull() != s.background.picture.isNull())
        emit backgroundChanged();
    if (old.sheet != s.sheet)
        emit sheetChanged();
    if (old.link != s.link || old.linkComplete != s.linkComplete || old.tableNames != s.tableNames
        || old.fieldNames != s.fieldNames)
        emit linkChanged();
    if (old.printChoice != s.printChoice)
        emit printChoiceChanged();
}

// An unknown index gives a default QSizeF, which is invalid (-1 x -1), not zero.
QSizeF LabelDocument::textExtent(int textIndex) const
{
    const auto it = lbl_Text.constFind(textIndex);
    if (it == lbl_Text.constEnd())
        return {};
    return measureTextMm(*it);
}

// With AnchorX 100 and a caption 30 wide, Left becomes 70 for right, 85 for centred and 100 for
// left alignment.
void TextObject::placeAtAnchor()
{
    const float w = float(measureTextMm(*this).width());
    Left = Alignment == 1 ? AnchorX - w : Alignment == 2 ? AnchorX - w / 2 : AnchorX;
}

// The inverse of placeAtAnchor(): Left 70, width 30 and right alignment give 100 again.
float TextObject::anchorAtLeft() const
{
    const float w = float(measureTextMm(*this).width());
    return Alignment == 1 ? Left + w : Alignment == 2 ? Left + w / 2 : Left;
}

void LabelDocument::ApplyAnchor(int textIndex)
{
    modify<TextObject>(textIndex, [](TextObject &t) { t.placeAtAnchor(); });
}

// Checks only that the three names are filled in, not that the database can be opened.
void LabelDocument::CheckDbLink()
{
    LinkComplete = !link.DbType.isEmpty() && !link.DbName.isEmpty() && !link.DbTable.isEmpty();
    if (!LinkComplete) {
        // One empty entry, as in a new document, not an empty list. A complete link keeps its
        // lists until setTableNames() and setFieldNames() replace them.
        TableNames = QStringList{QString()};
        FieldNames = QStringList{QString()};
    }
    emit linkChanged();
}

QRectF ElementDescriptor<TextObject>::bounds(const TextObject &t)
{
    return QRectF(QPointF(t.Left, t.Top), measureTextMm(t));
}

void ElementDescriptor<TextObject>::move(TextObject &t, QPointF topLeft)
{
    t.Left = float(topLeft.x());
    t.Top = float(topLeft.y());
    // Must follow the new Left, which anchorAtLeft() reads. With the old anchor the next
    // placeAtAnchor() would pull the text back. A right-aligned text 30 wide moved to Left 50 gets
    // anchor 80.
    t.AnchorX = t.anchorAtLeft();
}

// For left alignment Left is the given value and the anchor follows it; for the others the anchor
// holds and Left is worked out. An empty caption keeps its Left and returns false.
bool ElementDescriptor<TextObject>::settle(TextObject &t)
{
    if (t.Alignment == 0)
        t.AnchorX = t.Left;
    if (t.Caption.isEmpty())
        return false;
    t.placeAtAnchor();
    return true;
}

template <class T> static void moveBox(T &e, QPointF topLeft)
{
    e.Left = float(topLeft.x());
    e.Top = float(topLeft.y());
}

void ElementDescriptor<PictureObject>::move(PictureObject &p, QPointF topLeft) { moveBox(p, topLeft); }
void ElementDescriptor<FrameObject>::move(FrameObject &f, QPointF topLeft) { moveBox(f, topLeft); }
void ElementDescriptor<BarcodeObject>::move(BarcodeObject &c, QPointF topLeft) { moveBox(c, topLeft); }

void ElementDescriptor<TextBlockObject>::move(TextBlockObject &b, QPointF topLeft) { moveBox(b, topLeft); }

void ElementDescriptor<LineObject>::move(LineObject &l, QPointF topLeft)
{
    const float x = float(topLeft.x()), y = float(topLeft.y());
    // Taken before X1 and Y1 are overwritten. The differences keep their sign, so the line keeps
    // its direction: X 10 to 50 moved to 20 runs to 60.
    const float w = l.X2 - l.X1, h = l.Y2 - l.Y1;
    l.X1 = x;
    l.Y1 = y;
    l.X2 = x + w;
    l.Y2 = y + h;
}

bool isKnownBarcodeSymbology(double symbology)
{
    // The conversion cuts off fractions, so 20.7 is looked up as 20.
    return BarcodeEncoder::isKnownSymbology(int(symbology));
}
