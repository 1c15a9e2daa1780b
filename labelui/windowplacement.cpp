// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowplacement.h"

#include "settings.h"
#include "units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Positions are stored in twips of a 96-dpi screen, 15 to the pixel, counted in
// the device-independent pixels Qt places windows in. A scale factor or a
// screen's own dpi changes neither, so a stored spot comes back where it was.
constexpr double kTwipsPerPixel = 15;

int storedTwips(const QString &name, const QString &axis)
{
    const int v = SettingsStore::readInt(QStringLiteral("Windows"), name + axis, 0);
    // Outside 16 bits is no position we wrote: treat as nothing stored.
    return (v < -32768 || v > 32767) ? 0 : v;
}

// The screen showing the largest part of r; none when r lies on no screen.
QScreen *screenShowing(const QRect &r)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect i = s->geometry().intersected(r);
        const qint64 area = qint64(i.width()) * i.height();
        if (!i.isEmpty() && area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

void placeWindowFromStore(QWidget *w, const QString &name)
{
    if (!w)
        return;
    int left = storedTwips(name, QStringLiteral("Left"));
    int top = storedTwips(name, QStringLiteral("Top"));
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect geo = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QSize size = w->frameGeometry().size();
    const auto place = [&] {
        const int x = left != 0 ? roundHalfEvenInt(left / kTwipsPerPixel)
                                : geo.left() + roundHalfEvenInt((geo.width() - size.width()) / 2.0);
        const int y = top != 0 ? roundHalfEvenInt(top / kTwipsPerPixel)
                               : geo.top() + roundHalfEvenInt((geo.height() - size.height()) / 2.0);
        return QRect(QPoint(x, y), size);
    };
    QRect r = place();
    QScreen *on = screenShowing(r);
    if (!on && (left != 0 || top != 0)) {
        // A monitor since unplugged: as if nothing were stored.
        left = top = 0;
        r = place();
        on = screenShowing(r);
    }
    if (!on)
        on = screen;
    if (on) {
        // The whole window on the screen it is shown on, status bar included.
        const QRect avail = on->availableGeometry();
        const QSize frameExtra = w->frameGeometry().size() - w->size();
        if (r.width() > avail.width() || r.height() > avail.height()) {
            size = size.boundedTo(avail.size());
            w->resize((size - frameExtra).expandedTo(QSize(1, 1)));
            r.setSize(size);
        }
        r.moveLeft(std::clamp(r.left(), avail.left(), avail.left() + avail.width() - r.width()));
        r.moveTop(std::clamp(r.top(), avail.top(), avail.top() + avail.height() - r.height()));
    }
    w->move(r.topLeft());
}

void storeWindowPlacement(QWidget *w, const QString &name)
{
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const QPoint pos = w->pos();
    const auto clamp16 = [](double v) { return std::clamp(roundHalfEvenInt(v), -32768, 32767); };
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Left"),
                         QString::number(clamp16(pos.x() * kTwipsPerPixel)));
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Top"),
                         QString::number(clamp16(pos.y() * kTwipsPerPixel)));
}

QSize storedWindowSize(const QString &name, const QSize &fallback)
{
    const int w = storedTwips(name, QStringLiteral("Width"));
    const int h = storedTwips(name, QStringLiteral("Height"));
    if (w <= 0 || h <= 0)
        return fallback;
    return QSize(roundHalfEvenInt(w / kTwipsPerPixel), roundHalfEvenInt(h / kTwipsPerPixel));
}

void storeWindowSize(QWidget *w, const QString &name)
{
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const auto twips = [](int px) { return QString::number(std::clamp(roundHalfEvenInt(px * kTwipsPerPixel), 1, 32767)); };
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Width"), twips(w->width()));
    SettingsStore::write(QStringLiteral("Windows"), name + QStringLiteral("Height"), twips(w->height()));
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
