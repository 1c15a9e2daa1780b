// SPDX-License-Identifier: GPL-2.0-or-later
// The small fixed windows ask for a title bar only: no system menu, no minimise,
// maximise or close button, a fixed size; on X11 the window manager hints say the
// same (ctest runs this once more under Xvfb for that part).
#include "frmdbsetup.h"
#include "frmlblsetup.h"
#include "frmprint.h"
#include "frmpstatus.h"
#include "labeldocument.h"
#include "recordingsurface.h"
#include "settings.h"
#include "startwindow.h"
#include "userprompts.h"
#include "windowstyle.h"

#include <QGuiApplication>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

using WindowMaker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WindowMaker)

class TestWindowStyle : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;
    LabelDocument m_doc;
    AppSettings m_settings;
    RecordingPrompts m_prompts;
    RecordingSurface m_surface;
    std::unique_ptr<QWidget> m_window;

    // The _MOTIF_WM_HINTS property of w's native window; empty where there is no X11.
    static QList<quint32> x11MotifHints(QWidget *w)
    {
        QList<quint32> out;
#ifdef HAVE_XCB
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return out;
        xcb_connection_t *c = x11->connection();
        static const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return out;
        xcb_get_property_reply_t *p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(w->winId()), atom->atom, XCB_ATOM_ANY, 0, 5), nullptr);
        if (p) {
            const auto *v = static_cast<const quint32 *>(xcb_get_property_value(p));
            for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
                out << v[i];
            free(p);
        }
        free(atom);
#else
        Q_UNUSED(w);
#endif
        return out;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
    }
    void cleanup() { m_window.reset(); }

    void hintsFollowTheFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<quint32>("functions");
        QTest::addColumn<quint32>("decorations");
        // functions: 2 resize, 4 move, 8 minimise, 16 maximise, 32 close;
        // decorations: 2 border, 4 resize handles, 8 title, 16 menu, 32 minimise, 64 maximise.
        QTest::newRow("title only, fixed") << int(titleOnlyFlags(TitleOnlyFrame::Dialog)) << true << 4u << 10u;
        QTest::newRow("title only, sizeable") << int(titleOnlyFlags(TitleOnlyFrame::Tool)) << false << 6u << 14u;
        QTest::newRow("a full window")
            << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
            << false << 62u << 126u;
        QTest::newRow("close button only") << int(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                  | Qt::WindowCloseButtonHint)
                                           << true << 36u << 10u;
    }
    void hintsFollowTheFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, fixed);
        QFETCH(quint32, functions);
        QFETCH(quint32, decorations);
        const MotifHints h = motifHintsFor(Qt::WindowFlags(flags), fixed);
        QCOMPARE(h.flags, 3u); // functions and decorations both given
        QCOMPARE(h.functions, functions);
        QCOMPARE(h.decorations, decorations);
    }

    void windowsHaveATitleBarOnly_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("escapeLeaves");
        QTest::newRow("start window") << WindowMaker([] { return new StartWindow(QStringLiteral("2.0.2")); })
                                      << int(Qt::Tool) << false;
        QTest::newRow("settings dialog") << WindowMaker([this] {
            return new frmLBLSetup(m_doc, m_settings, m_prompts);
        }) << int(Qt::Dialog) << false;
        QTest::newRow("database dialog") << WindowMaker([this] { return new frmDBSetup(m_doc, m_prompts); })
                                         << int(Qt::Dialog) << false;
        // Escape in the print dialog is "zurück", as its own tests say.
        QTest::newRow("print dialog") << WindowMaker([this] {
            return new frmPrint(m_doc, m_settings, m_surface, m_prompts);
        }) << int(Qt::Dialog) << true;
        QTest::newRow("progress window") << WindowMaker([] { return new frmPStatus; }) << int(Qt::Tool) << false;
    }
    void windowsHaveATitleBarOnly()
    {
        QFETCH(WindowMaker, make);
        QFETCH(int, type);
        QFETCH(bool, escapeLeaves);
        m_window.reset(make());
        QWidget *w = m_window.get();
        const Qt::WindowFlags f = w->windowFlags();
        QCOMPARE(int(f & Qt::WindowType_Mask), type);
        QVERIFY(f & Qt::CustomizeWindowHint);
        QVERIFY(f & Qt::WindowTitleHint);
        QCOMPARE(f & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                      | Qt::WindowContextHelpButtonHint),
                 Qt::WindowFlags());

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->minimumSize(), w->maximumSize());

        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Qt itself would leave every function to the window manager here.
            const QList<quint32> hints = x11MotifHints(w);
            QCOMPARE(hints.size(), 5);
            QCOMPARE(hints[0], 3u);
            QCOMPARE(hints[1], 4u); // move only
            QCOMPARE(hints[2], 10u); // border and title
        }

        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(w->isVisible(), !escapeLeaves);
        // Nor does the window manager's close take a dialog away that Escape does not.
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            QVERIFY(!w->close());
    }

    // A disabled caption on the designer's grey window stays readable: the
    // style's own grey drew "aus Datenbank" all but invisible there.
    void disabledCaptionsAreReadable()
    {
        const QPalette before = QApplication::palette();
        useReadableDisabledText();
        QWidget w;
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        w.setPalette(pal);
        w.setAutoFillBackground(true);
        auto *option = new QRadioButton(QStringLiteral("aus Datenbank"), &w);
        option->setEnabled(false);
        option->adjustSize();
        w.resize(option->size());
        const QImage shot = w.grab().toImage();
        QApplication::setPalette(before);
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = option->height(); x < shot.width(); ++x) // the caption, right of the circle
                dark += qGray(shot.pixel(x, y)) < 0x90;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    }
};

QTEST_MAIN(TestWindowStyle)
#include "tst_windowstyle.moc"
