#include "support_window.h"

#include "labeldocument.h"
#include "labelfile.h"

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
