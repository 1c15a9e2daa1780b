#include "labeldocument.h"
#include "numberform.h"
#include "textmetrics.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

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

void SheetFormat::setPaper(const SheetPaper &paper)
{
    Paper = paper;
    setPaperMode(PaperMode);
}

void SheetFormat::deriveLabelSize()
{
    // Single precision throughout, the gap product formed before it is subtracted.
    const float gapsX = float(LabelsX - 1) * DifX;
    const float gapsY = float(LabelsY - 1) * DifY;
    LabelWidth = (PaperWidth - BLeft - BRight - gapsX) / float(LabelsX);
    LabelHeight = (PaperHeight - BTop - BBottom - gapsY) / float(LabelsY);
}

void SheetFormat::setRollLabel(float width, float height)
{
    LabelsX = LabelsY = 1;
    DifX = DifY = 0;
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
    if (n >= 1 && n <= 2 && (n == 1 || kind[0] == u' ') && kind[n - 1].isDigit() && kind[n - 1].unicode() < 0x80)
        return kind[n - 1].unicode() - u'0';
    return numberform::toInt16(numberform::leadingNumber(kind)).value_or(-1);
}
int TextObject::textKind() const { return textKindOf(Kind); }
int BarcodeObject::textKind() const { return textKindOf(Kind); }
// Any value other than 0 is vertical, fractions too (" .5").
bool LineObject::isVertical() const { return numberform::leadingNumber(Vertical) != 0; }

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
    lbl_Text.insert(0, TextObject{});
    lbl_Bild.insert(0, PictureObject{});
    lbl_Line.insert(0, LineObject{});
    lbl_Rahm.insert(0, FrameObject{});
    lbl_Code.insert(0, BarcodeObject{});
    img_BPic.Left = 1;
    img_BPic.Top = 1;
}

namespace {

// The entry of dir named name in any letter case, as Windows finds it; exact first.
QString entryIgnoringCase(const QString &dir, const QString &name)
{
    if (name == u"." || name == u"..")
        return QDir(dir).filePath(name);
    if (QFileInfo::exists(QDir(dir).filePath(name)))
        return QDir(dir).filePath(name);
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
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter())
        p.remove(0, 2);
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString at = folder;
    for (const QString &part : parts) {
        at = entryIgnoringCase(at, part);
        if (at.isEmpty())
            break;
    }
    if (!at.isEmpty())
        return QDir::cleanPath(at);
    const QString alone = entryIgnoringCase(folder, parts.back());
    return alone.isEmpty() ? QString() : QDir::cleanPath(alone);
}

} // namespace

QString LabelDocument::resolvePath(const QString &stored) const
{
    if (stored.isEmpty() || baseFolder.isEmpty())
        return stored;
    const QString plain = QDir::isAbsolutePath(stored) ? stored : QDir::cleanPath(QDir(baseFolder).filePath(stored));
    if (QFileInfo::exists(plain))
        return plain;
    const QString found = findWindowsPath(stored, baseFolder);
    return found.isEmpty() ? plain : found;
}

void LabelDocument::ClearLabel()
{
    ObjectCount = 0;
    img_BPic.picture = LabelPicture{};
    img_BPic.FileName.clear();
    img_BPic.Left = 1;
    img_BPic.Top = 1;
    img_BPic.Stretch = false;
    link = DatabaseLink{};
    printChoice = PrintChoice{};
    CheckDbLink();
    for (ElementKind kind : kTableKinds)
        for (int idx : indices(kind))
            erase({kind, idx});
    lbl_Invis.clear();
    lbl_InvisR.clear();
    m_stacking.clear();
    emit backgroundChanged();
    emit cleared();
}

size_t qHash(const ElementRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, int(ref.kind), ref.index);
}

template <typename Map> static int nextIndex(const Map &m)
{
    return m.isEmpty() ? 1 : std::max(0, m.lastKey()) + 1;
}

int LabelDocument::NewElement(ElementKind kind)
{
    int idx = 0;
    switch (kind) {
    case KindText:
        idx = nextIndex(lbl_Text);
        lbl_Text.insert(idx, lbl_Text.value(0));
        break;
    case KindPicture:
        idx = nextIndex(lbl_Bild);
        lbl_Bild.insert(idx, lbl_Bild.value(0));
        break;
    case KindLine:
        idx = nextIndex(lbl_Line);
        lbl_Line.insert(idx, lbl_Line.value(0));
        lbl_Invis.insert(idx, HitOverlay::forLine(lbl_Line.value(idx)));
        break;
    case KindFrame:
        idx = nextIndex(lbl_Rahm);
        lbl_Rahm.insert(idx, lbl_Rahm.value(0));
        lbl_InvisR.insert(idx, HitOverlay::forFrame(lbl_Rahm.value(idx)));
        break;
    case KindBarcode:
        idx = nextIndex(lbl_Code);
        lbl_Code.insert(idx, lbl_Code.value(0));
        break;
    default:
        return 0;
    }
    m_stacking.append({kind, idx});
    emit elementAdded(kind, idx);
    return idx;
}

void LabelDocument::erase(ElementRef ref)
{
    const int index = ref.index;
    switch (ref.kind) {
    case KindText: lbl_Text.remove(index); break;
    case KindPicture: lbl_Bild.remove(index); break;
    case KindLine: lbl_Line.remove(index); lbl_Invis.remove(index); break;
    case KindFrame: lbl_Rahm.remove(index); lbl_InvisR.remove(index); break;
    case KindBarcode: lbl_Code.remove(index); break;
    default: return;
    }
    m_stacking.removeAll(ref);
    emit elementRemoved(ref.kind, index);
}

template <typename Map> static QList<int> keysAboveZero(const Map &m)
{
    QList<int> out;
    for (auto it = m.keyBegin(); it != m.keyEnd(); ++it)
        if (*it > 0)
            out.append(*it);
    return out;
}

QList<int> LabelDocument::indices(ElementKind kind) const
{
    switch (kind) {
    case KindText: return keysAboveZero(lbl_Text);
    case KindPicture: return keysAboveZero(lbl_Bild);
    case KindLine: return keysAboveZero(lbl_Line);
    case KindFrame: return keysAboveZero(lbl_Rahm);
    case KindBarcode: return keysAboveZero(lbl_Code);
    default: return {};
    }
}

bool LabelDocument::contains(ElementRef ref) const
{
    if (ref.kind == KindBackground)
        return !img_BPic.FileName.isEmpty();
    if (ref.index <= 0)
        return false;
    switch (ref.kind) {
    case KindText: return lbl_Text.contains(ref.index);
    case KindPicture: return lbl_Bild.contains(ref.index);
    case KindLine: return lbl_Line.contains(ref.index);
    case KindFrame: return lbl_Rahm.contains(ref.index);
    case KindBarcode: return lbl_Code.contains(ref.index);
    default: return false;
    }
}

QRectF LabelDocument::bounds(ElementRef ref) const
{
    if (!contains(ref))
        return {};
    const int i = ref.index;
    switch (ref.kind) {
    case KindText: {
        const TextObject &t = lbl_Text[i];
        return QRectF(QPointF(t.Left, t.Top), measureTextMm(t));
    }
    case KindPicture: {
        const PictureObject &p = lbl_Bild[i];
        return QRectF(p.Left, p.Top, p.Width, p.Height);
    }
    case KindLine: {
        const LineObject &l = lbl_Line[i];
        return QRectF(QPointF(l.X1, l.Y1), QPointF(l.X2, l.Y2));
    }
    case KindFrame: {
        const FrameObject &f = lbl_Rahm[i];
        return QRectF(f.Left, f.Top, f.Width, f.Height);
    }
    case KindBarcode: {
        const BarcodeObject &c = lbl_Code[i];
        return QRectF(c.Left, c.Top, c.Width, c.Height);
    }
    case KindBackground:
        return QRectF(img_BPic.Left, img_BPic.Top, img_BPic.Width, img_BPic.Height);
    default:
        return {};
    }
}

void LabelDocument::moveTo(ElementRef ref, QPointF topLeft)
{
    if (!contains(ref))
        return;
    const float x = float(topLeft.x()), y = float(topLeft.y());
    switch (ref.kind) {
    case KindText:
        modifyText(ref.index, [&](TextObject &t) {
            t.Left = x;
            t.Top = y;
            t.AnchorX = t.anchorAtLeft();
        });
        break;
    case KindPicture:
        modifyPicture(ref.index, [&](PictureObject &p) {
            p.Left = x;
            p.Top = y;
        });
        break;
    case KindLine:
        modifyLine(ref.index, [&](LineObject &l) {
            const float w = l.X2 - l.X1, h = l.Y2 - l.Y1;
            l.X1 = x;
            l.Y1 = y;
            l.X2 = x + w;
            l.Y2 = y + h;
        });
        break;
    case KindFrame:
        modifyFrame(ref.index, [&](FrameObject &f) {
            f.Left = x;
            f.Top = y;
        });
        break;
    case KindBarcode:
        modifyBarcode(ref.index, [&](BarcodeObject &c) {
            c.Left = x;
            c.Top = y;
        });
        break;
    case KindBackground:
        modifyBackground([&](BackgroundPicture &b) {
            b.Left = x;
            b.Top = y;
        });
        break;
    default:
        break;
    }
}

static void countDown(std::int16_t &count)
{
    if (count > INT16_MIN)
        --count;
}

bool LabelDocument::remove(ElementRef ref)
{
    if (!contains(ref))
        return false;
    countDown(ObjectCount);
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
    const ElementKind kind = ref.kind == KindBackground ? KindPicture : ref.kind;
    const int idx = NewElement(kind);
    switch (ref.kind) {
    case KindText: {
        const TextObject t = lbl_Text[ref.index];
        modifyText(idx, [&](TextObject &n) { n = t; });
        break;
    }
    case KindPicture:
    case KindBackground: {
        const PictureObject p = ref.kind == KindBackground ? img_BPic : lbl_Bild[ref.index];
        modifyPicture(idx, [&](PictureObject &n) { n = p; });
        break;
    }
    case KindLine: {
        const LineObject l = lbl_Line[ref.index];
        modifyLine(idx, [&](LineObject &n) { n = l; });
        break;
    }
    case KindFrame: {
        const FrameObject f = lbl_Rahm[ref.index];
        modifyFrame(idx, [&](FrameObject &n) { n = f; });
        break;
    }
    case KindBarcode: {
        const BarcodeObject c = lbl_Code[ref.index];
        modifyBarcode(idx, [&](BarcodeObject &n) { n = c; });
        break;
    }
    default:
        break;
    }
    if (ObjectCount < INT16_MAX)
        ++ObjectCount;
    return {kind, idx};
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

template <typename Map, typename Fn>
static bool modifyIn(Map &m, int index, const Fn &change)
{
    const auto it = m.find(index);
    if (it == m.end())
        return false;
    // Change a copy: the change may read the tables, which the write would detach.
    auto value = *it;
    change(value);
    m[index] = value;
    return true;
}

void LabelDocument::modifyText(int index, const std::function<void(TextObject &)> &change)
{
    if (modifyIn(lbl_Text, index, change))
        emit elementChanged(KindText, index);
}

void LabelDocument::modifyPicture(int index, const std::function<void(PictureObject &)> &change)
{
    if (modifyIn(lbl_Bild, index, change))
        emit elementChanged(KindPicture, index);
}

void LabelDocument::modifyLine(int index, const std::function<void(LineObject &)> &change)
{
    if (modifyIn(lbl_Line, index, change))
        layOverlay(KindLine, index);
}

void LabelDocument::modifyFrame(int index, const std::function<void(FrameObject &)> &change)
{
    if (modifyIn(lbl_Rahm, index, change))
        layOverlay(KindFrame, index);
}

void LabelDocument::modifyBarcode(int index, const std::function<void(BarcodeObject &)> &change)
{
    if (modifyIn(lbl_Code, index, change))
        emit elementChanged(KindBarcode, index);
}

void LabelDocument::modifyBackground(const std::function<void(BackgroundPicture &)> &change)
{
    BackgroundPicture b = img_BPic;
    change(b);
    img_BPic = b;
    emit backgroundChanged();
}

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
    if (ref.kind == KindLine && lbl_Invis.contains(ref.index) && ref.index > 0)
        lbl_Invis[ref.index] = overlay;
    else if (ref.kind == KindFrame && lbl_InvisR.contains(ref.index) && ref.index > 0)
        lbl_InvisR[ref.index] = overlay;
    else
        return;
    emit elementChanged(ref.kind, ref.index);
}

void LabelDocument::layOverlay(ElementKind kind, int index)
{
    // The prototypes have no overlay.
    if (index > 0) {
        if (kind == KindLine)
            lbl_Invis[index] = HitOverlay::forLine(lbl_Line[index]);
        else if (kind == KindFrame)
            lbl_InvisR[index] = HitOverlay::forFrame(lbl_Rahm[index]);
    }
    emit elementChanged(kind, index);
}

void LabelDocument::bringToFront(ElementRef ref)
{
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

DocumentState LabelDocument::state() const
{
    return DocumentState{sheet,     lbl_Text,   lbl_Bild, lbl_Line, lbl_Rahm,     lbl_Code,   lbl_Invis,
                         lbl_InvisR, img_BPic,  link,     LinkComplete, TableNames, FieldNames,
                         ObjectCount, m_stacking};
}

// Emits removed, added and changed for the elements of one table that differ.
template <typename Map>
static void diffTable(const Map &before, const Map &after, ElementKind kind, const QMap<int, HitOverlay> *ovBefore,
                      const QMap<int, HitOverlay> *ovAfter, LabelDocument &doc,
                      void (LabelDocument::*added)(ElementKind, int), void (LabelDocument::*changed)(ElementKind, int),
                      void (LabelDocument::*removed)(ElementKind, int))
{
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (it.key() > 0 && !after.contains(it.key()))
            (doc.*removed)(kind, it.key());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.constEnd()) {
            if (it.key() > 0)
                (doc.*added)(kind, it.key());
        } else if (!(*old == *it) || (ovBefore && ovBefore->value(it.key()) != ovAfter->value(it.key()))) {
            (doc.*changed)(kind, it.key());
        }
    }
}

void LabelDocument::setState(const DocumentState &s)
{
    const DocumentState old = state();
    sheet = s.sheet;
    lbl_Text = s.texts;
    lbl_Bild = s.pictures;
    lbl_Line = s.lines;
    lbl_Rahm = s.frames;
    lbl_Code = s.codes;
    lbl_Invis = s.lineOverlays;
    lbl_InvisR = s.frameOverlays;
    img_BPic = s.background;
    link = s.link;
    LinkComplete = s.linkComplete;
    TableNames = s.tableNames;
    FieldNames = s.fieldNames;
    ObjectCount = s.objectCount;
    m_stacking = s.stacking;

    const auto add = &LabelDocument::elementAdded;
    const auto chg = &LabelDocument::elementChanged;
    const auto rem = &LabelDocument::elementRemoved;
    diffTable(old.texts, s.texts, KindText, nullptr, nullptr, *this, add, chg, rem);
    diffTable(old.pictures, s.pictures, KindPicture, nullptr, nullptr, *this, add, chg, rem);
    diffTable(old.lines, s.lines, KindLine, &old.lineOverlays, &s.lineOverlays, *this, add, chg, rem);
    diffTable(old.frames, s.frames, KindFrame, &old.frameOverlays, &s.frameOverlays, *this, add, chg, rem);
    diffTable(old.codes, s.codes, KindBarcode, nullptr, nullptr, *this, add, chg, rem);
    if (old.stacking != s.stacking)
        emit stackingChanged();
    if (!(old.background == s.background) || old.background.picture.isNull() != s.background.picture.isNull())
        emit backgroundChanged();
    if (old.sheet != s.sheet)
        emit sheetChanged();
    if (old.link != s.link || old.linkComplete != s.linkComplete || old.tableNames != s.tableNames
        || old.fieldNames != s.fieldNames)
        emit linkChanged();
}

QSizeF LabelDocument::textExtent(int textIndex) const
{
    const auto it = lbl_Text.constFind(textIndex);
    if (it == lbl_Text.constEnd())
        return {};
    return measureTextMm(*it);
}

void TextObject::placeAtAnchor()
{
    const float w = float(measureTextMm(*this).width());
    Left = Alignment == 1 ? AnchorX - w : Alignment == 2 ? AnchorX - w / 2 : AnchorX;
}

float TextObject::anchorAtLeft() const
{
    const float w = float(measureTextMm(*this).width());
    return Alignment == 1 ? Left + w : Alignment == 2 ? Left + w / 2 : Left;
}

void LabelDocument::ApplyAnchor(int textIndex)
{
    modifyText(textIndex, [](TextObject &t) { t.placeAtAnchor(); });
}

void LabelDocument::CheckDbLink()
{
    LinkComplete = !link.DbType.isEmpty() && !link.DbName.isEmpty() && !link.DbTable.isEmpty();
    if (!LinkComplete) {
        TableNames = QStringList{QString()};
        FieldNames = QStringList{QString()};
    }
    emit linkChanged();
}
