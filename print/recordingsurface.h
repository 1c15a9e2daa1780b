// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A DrawingSurface that draws nothing and logs every call with its mm
// arguments, for tests. Text metrics are fixed: every character is charWidth
// wide and a line is lineHeight high, whatever the font.

#include "drawingsurface.h"
#include "pagedocument.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingSurface : public DrawingSurface, public PageDocument {
public:
    // With the attributes at the time of the call.
    struct Call : DrawingAttributes {
        QString op;          // "Print", "Line", "Box", "FilledBox", "FilledPolygon", "Circle", "PaintPicture", "NewPage", "EndDoc", "KillDoc", "Tab"
        QList<double> args;  // mm, in the order of the call (Circle: cx, cy, r, aspect)
        QString text;        // Print: the string
        OleColor color = 0;
        bool lineEnd = false;
        int page = 0;        // 0-based page of the open document
    };

    double scaleWidth = 200, scaleHeight = 287;
    double charWidth = 2, lineHeight = 4;
    double twipsPerPixel = 1440.0 / 600.0;
    bool pictureResult = true; // what PaintPicture answers for a non-null picture
    bool endDocResult = true;

    QList<Call> calls;
    int pagesEnded = 0, docsEnded = 0, docsKilled = 0;

    double ScaleWidth() const override { return scaleWidth; }
    double ScaleHeight() const override { return scaleHeight; }

    double TextWidth(const QString &s) override { return s.size() * charWidth; }
    double TextHeight(const QString &) override { return lineHeight; }

    double TwipsPerPixelX() const override { return twipsPerPixel; }

    int Orientation() const override { return m_orientation; }
    bool setOrientation(int orientation) override;
    bool setPaper(const SheetPaper &paper) override;
    SheetPaper paper;
    QString DeviceName() const override { return QStringLiteral("Recorder"); }
    bool documentOpen() const override { return m_open; }
    void NewPage() override;
    bool EndDoc() override;
    void KillDoc() override;
    QString lastError() const override { return m_error; }

    // Calls of one kind, and a one-line form of each call for readable test failures.
    QList<Call> callsOf(const QString &op) const;
    QStringList log() const;
    static QString format(const Call &c);

protected:
    double drawText(const QString &s, double x, double y, bool lineEnd) override;
    double averageCharWidth() override { return charWidth; }
    void tabbed(int column) override;
    void drawLine(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBox(double x1, double y1, double x2, double y2, OleColor color) override;
    // One "FilledPolygon" per polygon, its corners in mm.
    void drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                            OleColor color) override;
    void drawCircle(double cx, double cy, double r, OleColor color, double aspect) override;
    bool drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                     std::optional<double> h) override;

private:
    Call &record(const QString &op, QList<double> args, OleColor color = 0);

    bool m_open = false;
    bool m_pagePending = false; // NewPage seen, next drawing begins the page
    int m_page = 0;
    int m_orientation = 1;
    QString m_error;
};
