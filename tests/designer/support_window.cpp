// SPDX-License-Identifier: GPL-2.0-or-later
#include "support_window.h"

#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>

// Makes the labels, windows and input events that the designer tests share. The add functions put
// elements straight into a document and return the index under which it keeps them; the label
// mouse functions all go through one sender that turns millimetres into widget pixels. The test
// case renews settings, prompts and pickers before each test and destroys the window after it,
// while its folder for label files lasts for the whole class.
QString writeSampleLabel(const QString &path, float width, float height)
{
    LabelDocument doc;
    doc.sheet.LabelWidth = width;
    doc.sheet.LabelHeight = height;
    doc.sheet.BTop = 4;
    doc.sheet.LabelsX = 3;
    doc.sheet.LabelsY = 8;
    int t = doc.NewElement(KindText);
    doc.modify<TextObject>(t, [&](TextObject &e) {
        e.Caption = QStringLiteral("Muster");
        e.Left = 3;
        e.Top = 3;
    });
    int l = doc.NewElement(KindLine);
    // Runs level from (2, 20) to (40, 20), the 38 mm the accessibility test reads back.
    doc.modify<LineObject>(l, [&](LineObject &e) { e = LineObject{QStringLiteral("0"), 2, 20, 40, 20, 1, 0}; });
    int f = doc.NewElement(KindFrame);
    // Only the corner is set; the size stays as NewElement gives it, which the accessibility test
    // expects to be 20 by 10 mm.
    doc.modify<FrameObject>(f, [&](FrameObject &e) {
        e.Left = 1;
        e.Top = 1;
    });
    QString error;
    if (!writeLabelFile(doc, path, &error))
        qFatal("cannot write sample label: %s", qPrintable(error));
    return path;
}

static void sendMouse(MainWindow &w, QEvent::Type type, QPointF mm, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QWidget *lbl = w.view().picLbl();
    // The zoom is read again for each event, so a change of zoom between press and release is
    // followed.
    const QPointF px = mm * w.view().labelPpm();
    QMouseEvent e(type, px, lbl->mapToGlobal(px), button, buttons, mods);
    // sendEvent runs the handlers before it returns, so the event can live on the stack and a test
    // can check the result at once.
    QApplication::sendEvent(lbl, &e);
}

void labelPress(MainWindow &w, QPointF mm, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    sendMouse(w, QEvent::MouseButtonPress, mm, button, button, mods);
}

void labelMove(MainWindow &w, QPointF mm, Qt::MouseButtons buttons)
{
    // A move is caused by no button; the held buttons alone tell a drag from plain hovering.
    sendMouse(w, QEvent::MouseMove, mm, Qt::NoButton, buttons, Qt::NoModifier);
}

void labelRelease(MainWindow &w, QPointF mm, Qt::MouseButton button)
{
    // Qt reports the buttons still held after the event, so a release carries none.
    sendMouse(w, QEvent::MouseButtonRelease, mm, button, Qt::NoButton, Qt::NoModifier);
}

void labelDrag(MainWindow &w, QPointF from, QPointF to)
{
    labelPress(w, from);
    // Stops halfway first, so the drag is under way before the target is reached: (15, 12) to (35,
    // 22) passes (25, 17).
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

std::unique_ptr<TestWindow> startDesigner(UserPrompts &prompts, RecordingPickers &pickers,
                                          const QString &commandLine, QSize size)
{
    auto w = std::make_unique<TestWindow>(&prompts, &pickers);
    w->startUp(commandLine);
    // Comes after startUp, so a size set during start-up does not last.
    w->resize(size);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    // Lets events queued by showing and resizing run before the test looks at the window.
    QCoreApplication::processEvents();
    return w;
}

int addText(LabelDocument &d, QPointF topLeft, const QString &caption, int alignment)
{
    const int i = d.NewElement(KindText);
    d.modify<TextObject>(i, [&](TextObject &t) {
        t.Caption = caption;
        t.Alignment = std::int16_t(alignment);
        t.Left = float(topLeft.x());
        t.Top = float(topLeft.y());
        // Computed last, once caption, alignment and position are in place.
        t.AnchorX = t.anchorAtLeft();
    });
    return i;
}

int addLine(LabelDocument &d, QLineF line)
{
    const int i = d.NewElement(KindLine);
    d.modify<LineObject>(i, [&](LineObject &l) {
        l.X1 = float(line.x1());
        l.Y1 = float(line.y1());
        l.X2 = float(line.x2());
        l.Y2 = float(line.y2());
        // The flag is text with a leading blank. (10, 5) to (10, 20) gives " 1"; a slanted line,
        // or one whose ends coincide, gives " 0".
        l.Vertical = line.x1() == line.x2() && line.y1() != line.y2() ? QStringLiteral(" 1") : QStringLiteral(" 0");
    });
    return i;
}

int addBarcode(LabelDocument &d, QRectF rect, const QString &data, int symbology)
{
    const int i = d.NewElement(KindBarcode);
    d.modify<BarcodeObject>(i, [&](BarcodeObject &c) {
        c.Left = float(rect.x());
        c.Top = float(rect.y());
        c.Width = float(rect.width());
        c.Height = float(rect.height());
        c.Caption = data;
        c.Symbology = std::int16_t(symbology);
    });
    return i;
}

int addFrame(LabelDocument &d, QRectF rect)
{
    const int i = d.NewElement(KindFrame);
    d.modify<FrameObject>(i, [&](FrameObject &f) {
        f.Left = float(rect.x());
        f.Top = float(rect.y());
        f.Width = float(rect.width());
        f.Height = float(rect.height());
    });
    return i;
}

int addPicture(LabelDocument &d, const QString &path, QPointF topLeft)
{
    const LabelPicture pic = loadPictureFile(path, nullptr);
    const int i = d.NewElement(KindPicture);
    d.modify<PictureObject>(i, [&](PictureObject &b) {
        b.FileName = path;
        b.picture = pic;
        // The element takes the picture's own size in millimetres, which keeps its proportions.
        b.Width = float(pic.naturalSizeMm().width());
        b.Height = float(pic.naturalSizeMm().height());
        b.Left = float(topLeft.x());
        b.Top = float(topLeft.y());
    });
    return i;
}

void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget *focus = QApplication::focusWidget();
    // The focus counts only if it lies in the same top-level window; otherwise another open window
    // would receive the key. Calling window() on both sides lets the caller pass a child widget
    // too.
    QTest::keyClick(focus && focus->window() == window.window() ? focus : &window, key, mods);
}

void DesignerTestCase::initTestCase()
{
    // Must come before a standard path is asked for, so that the tests stay out of the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    // An autosave folder of this run's own: a run from another build folder at the same time shares none.
    QCoreApplication::setApplicationName(QCoreApplication::applicationName() + u'_'
                                         + QString::number(QCoreApplication::applicationPid()));
    QLocale::setDefault(QLocale::c());
}

// Deletes the whole folder around the autosave file, hence the check of the name: without the
// process id at its end, the folder might belong to other runs.
void DesignerTestCase::cleanupTestCase()
{
    // Only the folder initTestCase made this run's own.
    if (QCoreApplication::applicationName().endsWith(u'_' + QString::number(QCoreApplication::applicationPid())))
        QDir(QFileInfo(MainWindow::autosavePath()).absolutePath()).removeRecursively();
}

void DesignerTestCase::init()
{
    m_store = std::make_unique<QTemporaryDir>();
    SettingsStore::setFolder(m_store->path());
    m_prompts = RecordingPrompts{};
    m_pickers = RecordingPickers{};
    // A file left by the test before would otherwise still be there at the next start-up.
    QFile::remove(MainWindow::autosavePath());
}

void DesignerTestCase::cleanup()
{
    // The window was given pointers to the prompts and pickers, so it goes before init replaces
    // their contents and the settings folder.
    m_win.reset();
    // Set again for the next test, in case this one changed the default.
    QLocale::setDefault(QLocale::c());
}
