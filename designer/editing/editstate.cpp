// SPDX-License-Identifier: GPL-2.0-or-later
#include "editstate.h"

#include <algorithm>

// Holds the editing state behind setters that share one pattern: an equal value returns at once, a
// new one is stored first, and then the specific signal, where there is one, goes out before
// changed(). Slots therefore read the new value, and setting the same value again from a slot ends
// there. Given a document, its removal and clearing signals also prune the marks.
EditState::EditState(const LabelDocument *doc, QObject *parent) : QObject(parent), m_doc(doc)
{
    if (!doc)
        return;
    connect(doc, &LabelDocument::elementRemoved, this,
            [this](int kind, int index) { forgetRemoved(ElementKind(kind), index); });
    connect(doc, &LabelDocument::cleared, this, [this] {
        // An emptied label has no marks.
        if (!m_marks.isEmpty()) {
            m_marks.clear();
            emit marksChanged();
            emit changed();
        }
    });
}

ElementKind EditState::CurrentKind() const
{
    return m_current.isBackground() ? KindPicture : m_current.kind;
}

void EditState::setCurrent(ElementRef ref)
{
    if (ref == m_current)
        return;
    m_current = ref;
    emit currentChanged(ref);
    emit changed();
}

void EditState::setGrabOffset(QPointF mm)
{
    // QPointF compares approximately, so an offset differing only by rounding noise leaves the old
    // one and emits nothing.
    if (mm == m_grabOffset)
        return;
    m_grabOffset = mm;
    emit changed();
}

void EditState::setBandMode(bool on)
{
    if (on == m_bandMode)
        return;
    m_bandMode = on;
    emit bandModeChanged(on);
    emit changed();
}

void EditState::setBandSelection(const QList<ElementRef> &refs)
{
    // The comparison includes order: the same elements collected in another order count as a
    // change.
    if (refs == m_bandSelection)
        return;
    m_bandSelection = refs;
    emit changed();
}

QList<int> EditState::markedTexts() const
{
    // QSet has no defined order, so the copy is sorted to give callers ascending indices.
    QList<int> out(m_marks.cbegin(), m_marks.cend());
    std::sort(out.begin(), out.end());
    return out;
}

void EditState::setMarked(int textIndex, bool on)
{
    if (on == m_marks.contains(textIndex))
        return;
    if (on)
        m_marks.insert(textIndex);
    else
        m_marks.remove(textIndex);
    emit marksChanged();
    emit changed();
}

void EditState::ClearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    emit marksChanged();
    emit changed();
}

void EditState::setPanelLineLength(float mm)
{
    if (mm == m_panelLineLength)
        return;
    m_panelLineLength = mm;
    emit changed();
}

void EditState::setNaturalSize(QSizeF mm)
{
    if (mm == m_naturalSize)
        return;
    m_naturalSize = mm;
    emit changed();
}

void EditState::setPictureFolder(const QString &folder)
{
    if (folder == m_pictureFolder)
        return;
    m_pictureFolder = folder;
    emit changed();
}

void EditState::forgetRemoved(ElementKind kind, int index)
{
    if (kind == KindText && m_marks.remove(index)) {
        emit marksChanged();
        emit changed();
    }
}
