// SPDX-License-Identifier: GPL-2.0-or-later
#include "formaticons.h"

#include "labeldocument.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace formaticons {

// Paints the icons of the text style and alignment buttons into transparent 20 by 20 pixmaps and
// builds the widgets that carry them. A caller makes a bar with formatToolbar() and hands it with
// an icon to addFormatButton(), which returns the checkable action. The font helpers stand apart:
// fontSizeBox() offers the list from fontSizes(), and labelFonts() gathers names from a document
// and orders them with sortNames(). The only state kept between calls is that list of sizes.
QIcon letterIcon(const QString &letter, bool bold, bool italic, bool underline)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("Serif"));
    f.setPixelSize(15);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letter);
    return QIcon(pm);
}

QIcon alignIcon(Qt::Alignment a)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    const int lengths[] = {16, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const int len = lengths[i];
        // Lines keep 2 pixels from the side: the third, 14 long, starts at 2 flush left, at 4
        // flush right (ending at 18) and at 3 centred. The comparison is for exact equality, so
        // any other value, combined flags included, draws centred lines.
        const int x = a == Qt::AlignLeft ? 2 : a == Qt::AlignRight ? 18 - len : (20 - len) / 2;
        const int y = 4 + i * 4;
        p.drawLine(x, y, x + len, y);
    }
    return QIcon(pm);
}

QIcon verticalAlignIcon(Qt::Alignment a)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(1, 1, 17, 17);
    p.setPen(QPen(Qt::black, 2));
    // The second line lies 4 lower, so the pairs are 5 and 9, 8 and 12, or 12 and 16, all inside
    // the box, which ends at 18.
    const int top = a == Qt::AlignTop ? 5 : a == Qt::AlignBottom ? 12 : 8;
    p.drawLine(5, top, 15, top);
    p.drawLine(5, top + 4, 12, top + 4);
    return QIcon(pm);
}

const QStringList &fontSizes()
{
    // One-digit sizes carry a leading blank, so an exact text search for 8 must look for the
    // padded form.
    static const QStringList sizes = {QStringLiteral(" 8"), QStringLiteral(" 9"), QStringLiteral("10"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                                      QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("24"),
                                      QStringLiteral("28"), QStringLiteral("32"), QStringLiteral("36"),
                                      QStringLiteral("72")};
    return sizes;
}

QComboBox *fontSizeBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(QStringLiteral("Größe"));
    // Must come before lineEdit() and setCompleter(): a box that is not editable has no line edit,
    // and making it editable installs the completer removed below. With that completer, typing 1
    // could turn into 10.
    box->setEditable(true);
    box->lineEdit()->setAccessibleName(box->accessibleName());
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems(fontSizes());
    box->setMinimumContentsLength(3);
    return box;
}

QToolBar *formatToolbar(QWidget *parent, const QString &name, const QString &caption)
{
    auto *bar = new QToolBar(caption, parent);
    bar->setObjectName(name);
    bar->setAccessibleName(caption);
    bar->setIconSize(QSize(18, 18));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button Qt adds when the bar is too narrow for all its buttons.
    if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("weitere Schaltflächen"));
    return bar;
}

QAction *addFormatButton(QToolBar *bar, const char *key, const char *tip, const QIcon &icon)
{
    const QString t = QString::fromUtf8(tip);
    QAction *a = bar->addAction(icon, t);
    a->setObjectName(QString::fromLatin1(key));
    a->setToolTip(t);
    a->setCheckable(true);
    if (QWidget *b = bar->widgetForAction(a)) {
        b->setObjectName(QString::fromLatin1(key));
        b->setAccessibleName(t);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    return a;
}

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Ties are broken by a case-sensitive comparison, so "Arial" stands before "arial" on
        // every run and only identical names count as equal.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

QStringList labelFonts(const LabelDocument &doc)
{
    QStringList names;
    const auto add = [&names](const QString &n) {
        // The comparison is case-sensitive: names differing only in case both stay in the list.
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    };
    for (const TextObject &t : doc.lbl_Text)
        add(t.FontName);
    sortNames(names);
    return names;
}

} // namespace formaticons
