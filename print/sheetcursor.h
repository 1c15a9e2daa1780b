// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print loop's two walks. SheetCursor: where the next label goes on the
// sheet (column and row, their place in mm, when the sheet is full).
// RecordWalk: which record of the plan the next label prints and which copy.

#include "recordselection.h"

#include <QPointF>

struct SheetFormat;

class SheetCursor {
public:
    // column, row: counted from 1; labelPerPage: every label at the page's corner.
    SheetCursor(const SheetFormat &sheet, int column, int row, bool labelPerPage, double borderLeft,
                double borderTop);

    // A column past the sheet goes on in the next row, a row past it on the next sheet.
    void settle();
    int column() const { return m_column; }
    int row() const { return m_row; }
    // The label's top-left on the surface, mm.
    QPointF place() const;
    // The label at the cursor is the last of its sheet (or page).
    bool sheetFull() const;
    void advance() { ++m_column; }
    // The position a job that ends its document leaves behind.
    void reset() { m_column = m_row = 1; }

private:
    const SheetFormat &m_sheet;
    int m_column, m_row;
    bool m_labelPerPage;
    double m_borderLeft, m_borderTop;
};

class RecordWalk {
public:
    explicit RecordWalk(const RecordPlan &plan) : m_plan(plan) {}
    // The record set's position (from 0) the next label reads, and its number in the table (from 1).
    qint64 position() const { return m_plan.entries[m_entry].record - 1 + m_inRun; }
    qint64 recordNumber() const { return position() + 1; }
    // One label of the record printed: on to its next copy, or the next record.
    void advance();

private:
    const RecordPlan &m_plan;
    qsizetype m_entry = 0; // the plan's run of records being printed
    qint64 m_inRun = 0;    // its record being printed
    qint64 m_copy = 0;     // labels of it printed so far
};
