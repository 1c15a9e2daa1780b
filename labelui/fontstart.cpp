// SPDX-License-Identifier: GPL-2.0-or-later
#include "fontstart.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <limits>

QString familyWithoutFoundry(const QString &family)
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    return QString(family).remove(foundry).trimmed();
}

namespace {

bool installed(const QString &family)
{
    for (const QString &f : QFontDatabase::families())
        if (familyWithoutFoundry(f).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The family's style closest to the wanted weight among those of the wanted
// slant (oblique counts as italic), the plainest name ("Bold" before "Condensed
// Bold") on a tie; the dialog alone picks the first style of its list.
QString styleFor(const QString &family, bool bold, bool italic)
{
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString &style : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, style, 12);
        if ((f.style() != QFont::StyleNormal) != italic || QFontDatabase::bold(family, style) != bold)
            continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - wanted);
        if (distance < bestDistance || (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QFont fontDialogStart(const QFont &initial)
{
    QFont start = initial;
    QString family = familyWithoutFoundry(initial.family());
    if (!installed(family))
        family = familyWithoutFoundry(QFontInfo(initial).family());
    start.setFamily(family);
    const QString style = styleFor(family, initial.bold(), initial.italic());
    if (!style.isEmpty())
        start.setStyleName(style);
    return start;
}

QFont fontDialogAnswer(const QFont &chosen, const QFont &initial, const QFont &start)
{
    QFont answer = chosen;
    QString family = familyWithoutFoundry(chosen.family());
    if (family.compare(start.family(), Qt::CaseInsensitive) == 0)
        family = familyWithoutFoundry(initial.family());
    answer.setFamily(family);
    // The style name would pin the family's style; bold and italic carry it.
    answer.setStyleName(QString());
    return answer;
}
