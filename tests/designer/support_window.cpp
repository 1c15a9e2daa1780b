#include "support_window.h"

#include "labeldocument.h"
#include "labelfile.h"

#include <QApplication>
#include <QMouseEvent>

QString writeSampleLabel(const QString &path, float width, float height)
{
    LabelDocument doc;
    doc.sheet.LabelWidth = width;
    doc.sheet.LabelHeight = height;
    doc.sheet.BTop = 4;
    doc.sheet.LabelsX = 3;
    doc.sheet.LabelsY = 8;
    int t = doc.NewElement(KindText);
    doc.lbl_Text[t].Caption = QStringLiteral("Muster");
    doc.lbl_Text[t].Left = 3;
    doc.lbl_Text[t].Top = 3;
    int l = doc.NewElement(KindLine);
    doc.lbl_Line[l] = LineObject{QStringLiteral("0"), 2, 20, 40, 20, 1, 0};
    int f = doc.NewElement(KindFrame);
    doc.lbl_Rahm[f].Left = 1;
    doc.lbl_Rahm[f].Top = 1;
    QString error;
    if (!writeLabelFile(doc, path, &error))
        qFatal("cannot write sample label: %s", qPrintable(error));
    return path;
}

static void sendMouse(MainWindow &w, QEvent::Type type, QPointF mm, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QWidget *lbl = w.view().picLbl();
    const QPointF px = mm * LabelView::ppm();
    QMouseEvent e(type, px, lbl->mapToGlobal(px), button, buttons, mods);
    QApplication::sendEvent(lbl, &e);
}

void labelPress(MainWindow &w, QPointF mm, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    sendMouse(w, QEvent::MouseButtonPress, mm, button, button, mods);
}

void labelMove(MainWindow &w, QPointF mm, Qt::MouseButtons buttons)
{
    sendMouse(w, QEvent::MouseMove, mm, Qt::NoButton, buttons, Qt::NoModifier);
}

void labelRelease(MainWindow &w, QPointF mm, Qt::MouseButton button)
{
    sendMouse(w, QEvent::MouseButtonRelease, mm, button, Qt::NoButton, Qt::NoModifier);
}

void labelDrag(MainWindow &w, QPointF from, QPointF to)
{
    labelPress(w, from);
    labelMove(w, (from + to) / 2);
    labelMove(w, to);
    labelRelease(w, to);
}

void dropPlaced(MainWindow &w, QPointF mm)
{
    labelMove(w, mm, Qt::NoButton);
    labelPress(w, mm);
    labelRelease(w, mm);
}
