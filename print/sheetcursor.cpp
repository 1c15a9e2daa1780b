// SPDX-License-Identifier: GPL-2.0-or-later
#include "sheetcursor.h"

#include "labeldocument.h"

// Steps through the label places of a sheet, and through a plan's records and copies.
// SheetCursor::advance just moves the column on, so settle has to run before place or sheetFull is
// read again; it does the wrapping.
SheetCursor::SheetCursor(const SheetFormat &sheet, int column, int row, bool labelPerPage, double borderLeft,
                         double borderTop)
    : m_sheet(sheet), m_column(column), m_row(row), m_labelPerPage(labelPerPage), m_borderLeft(borderLeft),
      m_borderTop(borderTop)
{
}

void SheetCursor::settle()
{
    if (m_labelPerPage)
        m_column = m_row = 1;
    if (m_column > m_sheet.LabelsX) {
        ++m_row;
        m_column = 1;
    }
    if (m_row > m_sheet.LabelsY) {
        m_column = 1;
        m_row = 1;
    }
}

QPointF SheetCursor::place() const
{
    if (m_labelPerPage)
        return {-m_borderLeft, -m_borderTop};
    const SheetFormat &sh = m_sheet;
    const int c = m_column, r = m_row;
    // With labels 70 mm wide and a gap of 2 mm, column 3 starts at 2 * 70 + 2 * 2 = 144 mm, plus
    // the left margin, less the border.
    return {(c - 1) * double(sh.LabelWidth) + (c - 1) * double(sh.DifX) + sh.BLeft - m_borderLeft,
            (r - 1) * double(sh.LabelHeight) + (r - 1) * double(sh.DifY) + sh.BTop - m_borderTop};
}

bool SheetCursor::sheetFull() const
{
    return m_labelPerPage || (m_column == m_sheet.LabelsX && m_row == m_sheet.LabelsY);
}

void RecordWalk::advance()
{
    if (++m_copy != m_plan.entries[m_entry].copies)
        return;
    m_copy = 0;
    if (++m_inRun == m_plan.entries[m_entry].records) {
        ++m_entry;
        m_inRun = 0;
    }
}
