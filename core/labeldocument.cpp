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
        PaperWidth = 297;
        PaperHeight = 210;
    } else {
        PaperWidth = 210;
        PaperHeight = 297;
    }
}

// Numeric value of a stored text such as "0", " 1" or "4abc": its leading integer.
static int leadingInt(const QString &s)
{
    const QString t = s.trimmed();
    int i = 0, sign = 1;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        sign = t[i] == u'-' ? -1 : 1;
        ++i;
    }
    long v = 0;
    for (; i < t.size() && t[i].isDigit() && v < 100000; ++i)
        v = v * 10 + t[i].digitValue();
    return int(v) * sign;
}

int TextObject::textKind() const { return leadingInt(Kind); }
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
    img_BPic.Left = 1;
    img_BPic.Top = 1;
}

QString LabelDocument::resolvePath(const QString &stored) const
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored) || baseFolder.isEmpty())
        return stored;
    return QDir::cleanPath(QDir(baseFolder).filePath(stored));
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
    CheckDbLink();
    for (int kind = KindText; kind <= KindFrame; ++kind)
        for (int idx : indices(kind))
            removeElement(kind, idx);
    lbl_Invis.clear();
    lbl_InvisR.clear();
    m_stacking.clear();
    emit backgroundChanged();
    emit cleared();
}

template <typename Map> static int nextIndex(const Map &m)
{
    return m.isEmpty() ? 1 : std::max(0, m.lastKey()) + 1;
}

int LabelDocument::NewElement(int kind)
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
    default:
        return 0;
    }
    m_stacking.append({kind, idx});
    emit elementAdded(kind, idx);
    return idx;
}

void LabelDocument::removeElement(int kind, int index)
{
    if (index <= 0 || !hasElement(kind, index))
        return;
    switch (kind) {
    case KindText: lbl_Text.remove(index); break;
    case KindPicture: lbl_Bild.remove(index); break;
    case KindLine: lbl_Line.remove(index); lbl_Invis.remove(index); break;
    case KindFrame: lbl_Rahm.remove(index); lbl_InvisR.remove(index); break;
    default: return;
    }
    m_stacking.removeAll(ElementRef{kind, index});
    emit elementRemoved(kind, index);
}

bool LabelDocument::hasElement(int kind, int index) const
{
    switch (kind) {
    case KindText: return lbl_Text.contains(index);
    case KindPicture: return lbl_Bild.contains(index);
    case KindLine: return lbl_Line.contains(index);
    case KindFrame: return lbl_Rahm.contains(index);
    default: return false;
    }
}

template <typename Map> static QList<int> keysAboveZero(const Map &m)
{
    QList<int> out;
    for (auto it = m.keyBegin(); it != m.keyEnd(); ++it)
        if (*it > 0)
            out.append(*it);
    return out;
}

QList<int> LabelDocument::indices(int kind) const
{
    switch (kind) {
    case KindText: return keysAboveZero(lbl_Text);
    case KindPicture: return keysAboveZero(lbl_Bild);
    case KindLine: return keysAboveZero(lbl_Line);
    case KindFrame: return keysAboveZero(lbl_Rahm);
    default: return {};
    }
}

void LabelDocument::layOverlay(int kind, int index)
{
    if (index <= 0)
        return;
    if (kind == KindLine && lbl_Line.contains(index))
        lbl_Invis[index] = HitOverlay::forLine(lbl_Line[index]);
    else if (kind == KindFrame && lbl_Rahm.contains(index))
        lbl_InvisR[index] = HitOverlay::forFrame(lbl_Rahm[index]);
    else
        return;
    emit elementChanged(kind, index);
}

void LabelDocument::bringToFront(int kind, int index)
{
    const ElementRef ref{kind, index};
    if (!m_stacking.removeOne(ref))
        return;
    m_stacking.append(ref);
    emit stackingChanged();
}

void LabelDocument::sendToBack(int kind, int index)
{
    const ElementRef ref{kind, index};
    if (!m_stacking.removeOne(ref))
        return;
    m_stacking.prepend(ref);
    emit stackingChanged();
}

QSizeF LabelDocument::textExtent(int textIndex) const
{
    const auto it = lbl_Text.constFind(textIndex);
    if (it == lbl_Text.constEnd())
        return {};
    return measureTextMm(*it);
}

void LabelDocument::ApplyAnchor(int textIndex)
{
    auto it = lbl_Text.find(textIndex);
    if (it == lbl_Text.end())
        return;
    const float a = it->AnchorX;
    const float w = float(measureTextMm(*it).width());
    if (it->Alignment == 1)
        it->Left = a - w;
    else if (it->Alignment == 2)
        it->Left = a - w / 2;
    else
        it->Left = a;
    emit elementChanged(KindText, textIndex);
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
