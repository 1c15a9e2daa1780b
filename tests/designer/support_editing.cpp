// SPDX-License-Identifier: GPL-2.0-or-later
#include "support_editing.h"

#include "documenthistory.h"
#include "labelfile.h"

// Builds a label in memory, writes it to a file and starts a designer window on that file, so a
// test works on data that went through the writer and start-up. Size and sheet are set before the
// builder runs, so it can override them; the history is emptied last, so undo ends at the built
// label.
TestWindow &EditingTestCase::start(const std::function<void(LabelDocument &)> &build, float width, float height,
                                   QSize size)
{
    LabelDocument doc;
    doc.sheet.LabelWidth = width;
    doc.sheet.LabelHeight = height;
    doc.sheet.LabelsX = 2;
    doc.sheet.LabelsY = 4;
    if (build)
        build(doc);
    const QString path = m_files.filePath(QStringLiteral("test.LBL"));
    QString error;
    if (!writeLabelFile(doc, path, &error))
        qFatal("cannot write the test label: %s", qPrintable(error));
    // The new window is finished before the assignment destroys an earlier one; references from a
    // previous start in the same test are invalid afterwards.
    m_win = startDesigner(m_prompts, m_pickers, path, size);
    m_win->history().clear();
    return *m_win;
}

void rightClick(MainWindow &w, ElementRef ref)
{
    const QRectF b = w.document().bounds(ref);
    // Frames take the mouse along their top edge, lines along their overlay.
    QPointF at = ref.kind == KindFrame ? QPointF(b.center().x(), b.top() + 0.5)
               : ref.kind == KindLine  ? b.topLeft() + QPointF(b.width() / 2, 0.4)
                                       : b.center();
    labelPress(w, at, Qt::RightButton);
    labelRelease(w, at, Qt::RightButton);
}
