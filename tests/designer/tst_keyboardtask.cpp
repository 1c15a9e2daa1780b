// SPDX-License-Identifier: GPL-2.0-or-later
// The whole task by keyboard alone, with the program's own message, input and
// font dialogs: a new label, a text added from the menu with its caption typed,
// its font chosen in the font dialog, printed from the print dialog into a PDF.
#include "support_window.h"

#include "dragcontroller.h"
#include "editstate.h"
#include "frmprint.h"
#include "labeldocument.h"
#include "printertarget.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The designer as it runs, with its own prompts and pickers; only the help browser stays shut.
class KeyboardWindow : public MainWindow {
public:
    KeyboardWindow() : MainWindow(nullptr, nullptr) {}

protected:
    void openHelpUrl(const QUrl &) override {}
};

// Where the platform delivers a key: the focused control, else the window's focus child, else the window.
QWidget *keyTarget(QWidget *window)
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    if (QWidget *child = window->window()->focusWidget())
        return child;
    return window;
}

void key(QWidget *fallback, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(fallback), k, mods);
}

void type(QWidget *fallback, const QString &text)
{
    QTest::keyClicks(keyTarget(fallback), text);
}

// Works the next modal dialog by keys once it is up, from inside its own event
// loop; `seen` gets its class.
void whenModal(const std::function<void(QWidget *)> &keys, QStringList *seen)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, keys, seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || !QApplication::focusWidget()
            || QApplication::focusWidget()->window() != dialog)
            return;
        timer->stop();
        timer->deleteLater();
        seen->append(QString::fromLatin1(dialog->metaObject()->className()));
        keys(dialog);
    });
    timer->start();
}

// What the window manager does when a dialog closes: the window below is active again.
void backToWindow(QWidget &w)
{
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("the window is not active");
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestKeyboardTask : public DesignerTestCase {
    Q_OBJECT

private slots:
    void wholeTaskByKeyboard()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
        if (pdftotext.isEmpty() || pdffonts.isEmpty())
            QSKIP("pdftotext and pdffonts (poppler-utils) are needed");
        const QString pdf = m_files.filePath(QStringLiteral("label.pdf"));
        const PrintTarget oldTarget = currentPrintTarget();
        currentPrintTarget() = PrintTarget{QString(), pdf, false};

        KeyboardWindow w;
        w.startUp(writeSampleLabel(m_files.filePath(QStringLiteral("alt.LBL"))));
        w.resize(900, 640);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        LabelDocument &doc = w.document();
        QStringList dialogs;

        // Ctrl+N: an empty label of the same sheet.
        key(&w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(int(doc.ObjectCount), 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Vellora [*.LBL]"));

        // Alt+E, T: "Einfügen", "Text..."; the caption typed into the question's box.
        whenModal([](QWidget *dialog) {
            type(dialog, QStringLiteral("Firma Muster"));
            key(dialog, Qt::Key_Return);
        }, &dialogs);
        key(&w, Qt::Key_E, Qt::AltModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Einfügen"));
        QTest::keyClick(menu, Qt::Key_T);
        QCOMPARE(dialogs, QStringList{QStringLiteral("QInputDialog")});
        backToWindow(w);
        QCOMPARE(w.drag().mode(), DragController::Mode::Placing);
        QVERIFY(!doc.lbl_Text.isEmpty());
        const int t = doc.lbl_Text.lastKey();
        const float left = doc.lbl_Text[t].Left;
        // The text hangs on the pointer: two millimetres to the right, Enter drops it.
        key(&w, Qt::Key_Right);
        key(&w, Qt::Key_Right);
        key(&w, Qt::Key_Return);
        QVERIFY(!w.drag().isDragging());
        QCOMPARE(int(doc.ObjectCount), 1);
        QCOMPARE(doc.lbl_Text[t].Caption, QStringLiteral("Firma Muster"));
        QCOMPARE(doc.lbl_Text[t].Left, left + 2);

        // Tab reaches the text panel's font button; the font dialog is worked by keys too.
        QWidget *fontButton = w.findChild<QWidget *>(QStringLiteral("ToolbarObj1"));
        QVERIFY(fontButton && fontButton->isVisible());
        for (int n = 0; n < 80 && QApplication::focusWidget() != fontButton; ++n)
            key(&w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fontButton);
        whenModal([](QWidget *dialog) {
            // The family box has the focus; Alt+S ("&Size", untranslated here) goes to the size box.
            auto *family = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (family)
                family->selectAll();
            type(dialog, QStringLiteral("DejaVu Serif"));
            key(dialog, Qt::Key_S, Qt::AltModifier);
            if (auto *size = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                size->selectAll();
            type(dialog, QStringLiteral("16"));
            key(dialog, Qt::Key_Return);
        }, &dialogs);
        key(&w, Qt::Key_Space);
        backToWindow(w);
        QCOMPARE(dialogs, (QStringList{QStringLiteral("QInputDialog"), QStringLiteral("QFontDialog")}));
        QCOMPARE(doc.lbl_Text[t].FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(int(doc.lbl_Text[t].FontSize), 16);

        // Ctrl+P, then "start" by its mnemonic: the label goes into the PDF.
        key(&w, Qt::Key_P, Qt::ControlModifier);
        auto *print = w.findChild<frmPrint *>(QStringLiteral("frmPrint"));
        QVERIFY(print && print->isVisible());
        // The dialog takes the keys itself, beginning in the count of labels.
        QTRY_COMPARE(QApplication::activeWindow(), print);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtSum"));
        key(print, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(dialogs.size(), 2); // no message on the way
        const QString text = run(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Firma Muster")), qPrintable(text));
        const QString fonts = run(pdffonts, {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("DejaVuSerif")), qPrintable(fonts));

        // Escape leaves the print dialog, back in the designer.
        key(print, Qt::Key_Escape);
        QVERIFY(!print->isVisible());
        currentPrintTarget() = oldTarget;
    }
};

QTEST_MAIN(TestKeyboardTask)
#include "tst_keyboardtask.moc"
