// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a printing system queue is fed with: its default media and resolution,
// and whether that media is a label (a thermal printer's roll) rather than an
// office sheet.

#include <QMarginsF>
#include <QSizeF>
#include <QString>

struct QueueMedia {
    QString name;  // the media's name as the queue gives it ("w288h432", "na_letter_8.5x11in")
    QSizeF sizeMm; // empty: the queue is unknown or tells no media
    QMarginsF marginsMm; // what the printer cannot print of it
    int dpi = 0;   // 0: not told
    int maxCopies = 0; // the most copies of a page the queue makes itself; 0: not told
    bool label = false;

    bool known() const { return !sizeMm.isEmpty(); }
    // One dot of the printer, mm: codes are snapped to it on a label printer; 0 otherwise.
    double dotMm() const;
};

// The queue's default media: the user's own choice for the queue (lpoptions
// "media"), else the queue's default ("media-default", from the driver's
// DefaultPageSize). Empty for a printer the printing system does not know.
QueueMedia queueMedia(const QString &printer);
// A size no office sheet has (A3 .. A5, B4, B5, Letter, Legal, Executive, Tabloid; either way round).
bool isLabelMediaSize(const QSizeF &mm);
// "Medium des Druckers: 101,6 x 152,4 mm (w288h432), 203 dpi".
QString queueMediaText(const QueueMedia &m);
// The warning when a page of pageMm does not fit on a label printer's media; empty when it
// fits or the media is no label. page: what the page is ("Das Label", "Der Bogen").
QString mediaTooSmallText(const QueueMedia &m, const QSizeF &pageMm, const QString &page);
