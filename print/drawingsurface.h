// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The millimetre drawing target of printing, the listing and the bitmap export.
// Coordinates in mm from the top-left of the drawable area, y downwards. It only
// draws: pages, paper and handing the document on are its PageDocument's.

#include "labeldocument.h"
#include "units.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <optional>

class LabelPicture;

// The attributes a drawing call is made with: what a surface that records calls
// keeps with each, and gives back when it replays them.
struct DrawingAttributes {
    QString fontName;
    float fontSize = 10;
    bool bold = false, italic = false, underline = false, strike = false;
    OleColor foreColor = ColorBlack;
    int drawWidth = 1, drawStyle = 0, fillStyle = 1;
    OleColor fillColor = ColorBlack;
};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // Drawable area in mm (on the printer: the printable area of the page).
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;

    double CurrentX = 0, CurrentY = 0;

    // Attributes of the next text.
    QString FontName = QStringLiteral("Arial");
    float FontSize = 10;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false;
    OleColor ForeColor = ColorBlack;

    int DrawWidth = 1;  // device pixels, at least 1
    int DrawStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    int FillStyle = 1;  // 0 solid, 1 transparent
    OleColor FillColor = ColorBlack;

    DrawingAttributes attributes() const;
    void setAttributes(const DrawingAttributes &a);

    // The drawing operations. They keep the current position the same way on every
    // surface; each calls one primitive below, which only draws.

    // Writes s with its text cell's top-left at the current position, transparent
    // background. With lineEnd: CurrentX := 0, CurrentY down one line of the font;
    // without: CurrentX moves right by the text's width.
    void Print(const QString &s, bool lineEnd);
    // Moves CurrentX to column n, counted in average character widths of the font.
    void Tab(int column);
    // Each leaves the current position at (x2, y2).
    void Line(double x1, double y1, double x2, double y2, OleColor color);
    // Outline in colour, inside in FillColor when FillStyle is 0.
    void Box(double x1, double y1, double x2, double y2, OleColor color);
    // The whole rectangle painted in colour.
    void FilledBox(double x1, double y1, double x2, double y2, OleColor color);
    // Rectangles on a grid whose (0, 0) lies at (x, y) mm and whose unit is sx by sy
    // mm, in one colour as one shape: a code's bars in its modules. The position stays.
    void FilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy, OleColor color);
    // Polygons on such a grid, filled in colour: MaxiCode's hexagons. The position stays.
    void FilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy, OleColor color);
    // Ellipse around (cx, cy); aspect = height / width; r is the horizontal
    // semi-axis when aspect < 1, else the vertical one. Leaves the position at the centre.
    void Circle(double cx, double cy, double r, OleColor color, double aspect);
    // At its own physical size, or scaled into w by h mm. False when it cannot be
    // drawn. The current position stays.
    bool PaintPicture(const LabelPicture &pic, double x, double y, std::optional<double> w = {},
                      std::optional<double> h = {});

    virtual double TextWidth(const QString &s) = 0;
    virtual double TextHeight(const QString &s) = 0;

    // Twips per device pixel.
    virtual double TwipsPerPixelX() const = 0;

protected:
    // Primitives: draw only, never touch CurrentX / CurrentY.
    // Writes s with its cell's top-left at (x, y); returns its advance in mm.
    virtual double drawText(const QString &s, double x, double y, bool lineEnd) = 0;
    // Average character width of the current font, mm.
    virtual double averageCharWidth() = 0;
    // A surface that logs its calls sees the tab here; nothing is drawn.
    virtual void tabbed(int column) { (void)column; }
    virtual void drawLine(double x1, double y1, double x2, double y2, OleColor color) = 0;
    virtual void drawBox(double x1, double y1, double x2, double y2, OleColor color) = 0;
    virtual void drawFilledBox(double x1, double y1, double x2, double y2, OleColor color) = 0;
    // One by one unless the surface can do better.
    virtual void drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                                 OleColor color);
    virtual void drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                                    OleColor color) = 0;
    virtual void drawCircle(double cx, double cy, double r, OleColor color, double aspect) = 0;
    virtual bool drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                             std::optional<double> h) = 0;
};
