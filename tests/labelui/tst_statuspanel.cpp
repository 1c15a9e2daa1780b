// SPDX-License-Identifier: GPL-2.0-or-later
// Status bar panels: a screen reader hears what a panel shows, and the panel is
// wide enough for the widest text it is made for.
#include "statuspanel.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

class TestStatusPanel : public QObject {
    Q_OBJECT
private slots:
    void panelReadsAndFitsItsText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("widest");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Format") << "Format" << "Format" << "Format: 0000,0 x 0000,0 mm" << "Format: 297,0 x 210,0 mm";
        QTest::newRow("Art") << "Art" << "Art" << "- Rahmen -" << "- Rahmen -";
        QTest::newRow("Position") << "Position" << "Position" << "x:-000  y:-000" << "x:-123  y:-45";
        QTest::newRow("Obj") << "Obj" << "Objekte" << "Objekte:  00000" << "Objekte:  32767";
    }
    void panelReadsAndFitsItsText()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, widest);
        QFETCH(QString, shown);
        QWidget bar;
        QLabel *panel = makeStatusPanel(&bar, key, caption, {QStringLiteral("kurz"), widest});
        QCOMPARE(panel->objectName(), key);
        panel->setText(shown);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), shown);
        QCOMPARE(a->text(QAccessible::Description), caption);
        panel->setText(QString());
        QCOMPARE(a->text(QAccessible::Name), QString()); // nothing shown: nothing read but the description

        // At its smallest the panel still shows the whole text.
        panel->setText(shown);
        panel->resize(panel->minimumWidth(), panel->sizeHint().height());
        QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(shown),
                 qPrintable(QStringLiteral("%1 px for %2 px of text")
                                .arg(panel->contentsRect().width())
                                .arg(panel->fontMetrics().horizontalAdvance(shown))));
    }
};

QTEST_MAIN(TestStatusPanel)
#include "tst_statuspanel.moc"
