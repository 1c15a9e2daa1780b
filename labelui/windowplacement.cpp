#include "windowplacement.h"

#include "settings.h"
#include "units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

int storedTwips(const QString &name, const QString &axis)
{
    const int v = SettingsStore::readInt(QStringLiteral("Windows"), name + axis, 0);
    // Outside 16 bits is no position we wrote: treat as nothing stored.
    return (v < -32768 || v > 32767) ? 0 : v;
}

} // namespace

void placeWindowFromStore(QWidget *w, const QString &name)
{
    if (!w)
        return;
    const int left = storedTwips(name, QStringLiteral("Left"));
    const int top = storedTwips(name, QStringLiteral("Top"));
    const double tpp = screenTwipsPerPixel();
    QSize screen(1024, 768);
    if (const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    const QSize size = w->frameGeometry().size();
    const int x = roundHalfEvenInt(left != 0 ? left / tpp : (screen.width() - size.width()) / 2.0);
    const int y = roundHalfEvenInt(top != 0 ? top / tpp : (screen.height() - size.height()) / 2.0);
    w->move(x, y);
}

void storeWindowPlacement(QWidget *w, const QString &name)
{
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const double tpp = screenTwipsPerPixel();
    const QPoint pos = w->pos();
    const auto clamp16 = [](double v) { return std::clamp(roundHalfEvenInt(v), -32768, 32767); };
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Left"),
                         QString::number(clamp16(pos.x() * tpp)));
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Top"),
                         QString::number(clamp16(pos.y() * tpp)));
}

void placeAtOneThird(QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->geometry();
    const QSize size = w->frameGeometry().size();
    w->move(area.left() + (area.width() - size.width()) / 3,
            area.top() + (area.height() - size.height()) / 3);
}
