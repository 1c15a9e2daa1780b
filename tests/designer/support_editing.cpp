#include "support_editing.h"

#include "documenthistory.h"
#include "labelfile.h"
#include "settings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

void EditingFixture::reset()
{
    QStandardPaths::setTestModeEnabled(true);
    m_store = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    SettingsStore::setFolder(m_store->path());
    prompts = RecordingPrompts{};
    pickers = RecordingPickers{};
}

void EditingFixture::close() { m_win.reset(); }

TestWindow &EditingFixture::start(const std::function<void(LabelDocument &)> &build, float width, float height,
                                  QSize size)
{
    LabelDocument doc;
    doc.sheet.LabelWidth = width;
    doc.sheet.LabelHeight = height;
    doc.sheet.LabelsX = 2;
    doc.sheet.LabelsY = 4;
    if (build)
        build(doc);
    const QString path = m_files->filePath(QStringLiteral("test.LBL"));
    QString error;
    if (!writeLabelFile(doc, path, &error))
        qFatal("cannot write the test label: %s", qPrintable(error));
    m_win = std::make_unique<TestWindow>(&prompts, &pickers);
    m_win->startUp(path);
    m_win->resize(size);
    m_win->show();
    if (!QTest::qWaitForWindowExposed(m_win.get()))
        qWarning("window not exposed");
    QCoreApplication::processEvents();
    m_win->history().clear();
    return *m_win;
}

int addText(LabelDocument &doc, const QString &caption, float left, float top)
{
    const int i = doc.NewElement(KindText);
    TextObject &t = doc.lbl_Text[i];
    t.Caption = caption;
    t.Left = left;
    t.Top = top;
    t.AnchorX = left;
    t.FontName = QStringLiteral("DejaVu Sans");
    ++doc.ObjectCount;
    return i;
}

int addPicture(LabelDocument &doc, float left, float top)
{
    const int i = doc.NewElement(KindPicture);
    PictureObject &b = doc.lbl_Bild[i];
    b.FileName = QStringLiteral(FIXTURES_DIR "/pictures/rgb24.bmp");
    b.Left = left;
    b.Top = top;
    b.Width = 10;
    b.Height = 8;
    ++doc.ObjectCount;
    return i;
}

int addLine(LabelDocument &doc, float x1, float y1, float length)
{
    const int i = doc.NewElement(KindLine);
    doc.lbl_Line[i] = LineObject{QStringLiteral("0"), x1, y1, x1 + length, y1, 1, 0};
    ++doc.ObjectCount;
    return i;
}

int addFrame(LabelDocument &doc, float left, float top, float width, float height)
{
    const int i = doc.NewElement(KindFrame);
    FrameObject &f = doc.lbl_Rahm[i];
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = height;
    ++doc.ObjectCount;
    return i;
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
