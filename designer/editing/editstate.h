// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The designer's editing state: the current element, the grab offset of a
// drag, the rubber-band mode and selection, the marked texts and what the
// panels remember about the element they show. Never saved in a label file.

#include "labeldocument.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>

class EditState : public QObject {
    Q_OBJECT
public:
    // With a document, marks of removed texts are forgotten as it changes. The
    // current element is the caller's: undo may take it away and bring it back.
    explicit EditState(const LabelDocument *doc = nullptr, QObject *parent = nullptr);

    // The element being edited; none or the background picture included.
    ElementRef current() const { return m_current; }
    void setCurrent(ElementRef ref);
    void clearCurrent() { setCurrent(ElementRef{}); }
    // Kind of the panel that edits the current element: the background picture
    // is edited as a picture. KindNone: no current element.
    ElementKind CurrentKind() const;
    // Index of the current element in its table (0 for none and the background).
    int CurrentObject() const { return m_current.index; }

    // Where the dragged element was grabbed, mm from its (overlay's) top-left corner.
    QPointF GrabOffset() const { return m_grabOffset; }
    void setGrabOffset(QPointF mm);

    // A rubber-band selection is in force.
    bool BandMode() const { return m_bandMode; }
    void setBandMode(bool on);
    // Elements collected by the last rubber band, in collection order.
    const QList<ElementRef> &BandSelection() const { return m_bandSelection; }
    void setBandSelection(const QList<ElementRef> &refs);

    // Marked texts (shown with a thin border, moved and restyled together).
    bool isMarked(int textIndex) const { return m_marks.contains(textIndex); }
    bool hasMarks() const { return !m_marks.isEmpty(); }
    QList<int> markedTexts() const; // ascending
    void setMarked(int textIndex, bool on);
    void toggleMark(int textIndex) { setMarked(textIndex, !isMarked(textIndex)); }
    void ClearMarks();

    // Length of the current line while the line panel shows it.
    float PanelLineLength() const { return m_panelLineLength; }
    void setPanelLineLength(float mm);
    // Size of the current picture at zoom 1.0 while the picture panel shows it.
    QSizeF NaturalSize() const { return m_naturalSize; }
    void setNaturalSize(QSizeF mm);

    // Start folder of the picture and database file dialogs.
    QString PictureFolder() const { return m_pictureFolder; }
    void setPictureFolder(const QString &folder);
    // The same string for dialogs that keep the folder themselves.
    QString *pictureFolderStorage() { return &m_pictureFolder; }

signals:
    // Any of the above changed.
    void changed();
    void currentChanged(ElementRef ref);
    void marksChanged();
    void bandModeChanged(bool on);

private:
    void forgetRemoved(ElementKind kind, int index);

    const LabelDocument *m_doc;
    ElementRef m_current;
    QPointF m_grabOffset;
    bool m_bandMode = false;
    QList<ElementRef> m_bandSelection;
    QSet<int> m_marks;
    float m_panelLineLength = 0;
    QSizeF m_naturalSize;
    QString m_pictureFolder;
};
