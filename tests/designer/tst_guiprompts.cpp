// SPDX-License-Identifier: GPL-2.0-or-later
// The Qt message and input boxes behind UserPrompts: German buttons, answers mapped back.
#include "guiprompts.h"

#include "frmdbsetup.h"
#include "labeldocument.h"
#include "settings.h"

#include <QAccessible>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// Opens the real modal boxes of GuiPrompts and checks both what they show and which answer comes
// back. A call into GuiPrompts blocks in the box's own event loop, so a polling timer has to be
// armed before the call. Once the box is up, the timer's callback records its texts and closes it
// by a click, a key or accept/reject. Only then does the call return and the comparisons run, on
// locals that the callback filled by reference.
class TestGuiPrompts : public QObject {
    Q_OBJECT

    QTemporaryDir m_store;

    // Runs `act` on the modal dialog as soon as it is up.
    static void whenModal(std::function<void(QWidget *)> act)
    {
        // Has no parent and deletes itself once it has fired on a dialog. Call whenModal() before
        // the blocking prompt: the prompt's event loop is what delivers the timeouts.
        auto *poll = new QTimer;
        // `act` is captured by value because the parameter is gone by the time the timer fires.
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                // Stopped before `act` runs, so an event loop spun inside `act` cannot start it a
                // second time. deleteLater() is used because this is the timer's own signal.
                poll->stop();
                poll->deleteLater();
                act(w);
            }
        });
        poll->start(10);
    }

    static QStringList buttonTexts(QWidget *w)
    {
        QStringList out;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            out.append(b->text());
        // Sorted, so the result does not depend on the button order of the platform's style.
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
    }

    void messageAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("press"); // empty: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(MsgButtons::Ok) << QStringList{"OK"} << "OK" << int(MsgAnswer::Ok);
        QTest::newRow("yes") << int(MsgButtons::YesNo) << QStringList{"Ja", "Nein"} << "Ja" << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(MsgButtons::YesNo) << QStringList{"Ja", "Nein"} << "Nein" << int(MsgAnswer::No);
        // The box has no Cancel button, yet Escape must still give a definite answer, and that is
        // No.
        QTest::newRow("escape on yes/no") << int(MsgButtons::YesNo) << QStringList{"Ja", "Nein"} << "" << int(MsgAnswer::No);
        QTest::newRow("cancel") << int(MsgButtons::YesNoCancel) << QStringList{"Abbrechen", "Ja", "Nein"}
                                << "Abbrechen" << int(MsgAnswer::Cancel);
        QTest::newRow("retry") << int(MsgButtons::RetryCancel) << QStringList{"Abbrechen", "Wiederholen"}
                               << "Wiederholen" << int(MsgAnswer::Retry);
    }
    void messageAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QString, press);
        QFETCH(int, answer);
        GuiPrompts prompts;
        QStringList seen;
        QString title, text;
        whenModal([&](QWidget *w) {
            seen = buttonTexts(w);
            title = w->windowTitle();
            text = static_cast<QMessageBox *>(w)->text();
            if (press.isEmpty()) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            // The caption must match exactly. If none did, nothing would be clicked, the box would
            // stay open and message() would not return.
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == press)
                    b->click();
        });
        // The line break goes in as CR LF and must arrive in the box as a bare LF.
        const MsgAnswer got = prompts.message("Achtung", "erste Zeile\r\nzweite Zeile", MsgIcon::Question,
                                              MsgButtons(buttons));
        QCOMPARE(int(got), answer);
        QCOMPARE(seen, captions);
        QCOMPARE(title, QStringLiteral("Achtung"));
        QCOMPARE(text, QStringLiteral("erste Zeile\nzweite Zeile"));
    }

    // The database dialog's errors stand over the database dialog, not over the main
    // window: also the one it reports while it is being opened.
    void boxesStandOverTheWindowThatRaisedThem()
    {
        QWidget main;
        main.setGeometry(0, 0, 400, 300);
        main.show();
        GuiPrompts prompts(&main);
        LabelDocument doc;
        doc.link.DbType = QStringLiteral("Excel 5.0;");
        // This file is never created, so opening the link has to fail and raise the error box.
        doc.link.DbName = m_store.filePath(QStringLiteral("fehlt.xls"));
        frmDBSetup dialog(doc, prompts, &main);
        // Well away from the centre of the main window, near (200, 150), so a box centred over the
        // wrong window misses by far more than the tolerance below.
        dialog.move(420, 260);
        QWidget *parent = nullptr;
        QPoint centre;
        QStringList texts;
        QTimer poll;
        // Keeps running through two phases: it records and accepts message boxes as they come,
        // then clicks cmdNoDB once the dialog itself is visible. A second box would also be
        // recorded and break the count of one.
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                parent = box->parentWidget();
                centre = box->frameGeometry().center();
                texts << box->text();
                box->accept();
            } else if (dialog.isVisible() && !texts.isEmpty()) {
                poll.stop();
                dialog.findChild<QPushButton *>(QStringLiteral("cmdNoDB"))->click();
            }
        });
        poll.start(10);
        dialog.exec();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("Fehler beim Öffnen der Datenbank")), qPrintable(texts[0]));
        QCOMPARE(parent, &dialog);
        const QPoint want = dialog.frameGeometry().center();
        // manhattanLength() adds both axes, so 2 pixels off in x and 2 in y just pass.
        QVERIFY2((centre - want).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box centre %1,%2, dialog centre %3,%4")
                                .arg(centre.x()).arg(centre.y()).arg(want.x()).arg(want.y())));
    }

    void inputBox()
    {
        GuiPrompts prompts;
        QString preset, name;
        whenModal([&](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>();
            preset = edit->text();
            name = QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name);
            edit->setText("Neuer Text");
            static_cast<QInputDialog *>(w)->accept();
        });
        QCOMPARE(prompts.input("Text eingeben:", "", "Textfeld"), std::optional<QString>("Neuer Text"));
        QCOMPARE(preset, QStringLiteral("Textfeld"));
        // The field takes its accessible name from the question, without the trailing colon.
        QCOMPARE(name, QStringLiteral("Text eingeben"));

        QStringList captions;
        whenModal([&](QWidget *w) {
            captions = buttonTexts(w);
            static_cast<QInputDialog *>(w)->reject();
        });
        // A rejected box gives no value at all, which keeps it apart from an empty text that was
        // confirmed.
        QCOMPARE(prompts.input("Text eingeben:", "", "Textfeld"), std::nullopt);
        QCOMPARE(captions, (QStringList{"Abbrechen", "OK"}));
    }
};

QTEST_MAIN(TestGuiPrompts)
#include "tst_guiprompts.moc"
