// Excel workbooks: every form from 2.1 worksheets to 97-2003 workbooks is read
// by our own record reader (biffreader.cpp), which checks each length against
// the data (FreeXL, tried before, overran its buffers on damaged workbooks
// and refused sound ones).
// A sheet is a table named after it with "$" appended; its first row gives
// the field names, the rows below are the records.
#include "dao_internal.h"

#include <QFile>
#include <QFileInfo>

namespace dao::detail {

// Turns a grid of cells (first row = names) into a snapshot.
std::unique_ptr<Recordset> sheetRecordset(QList<QVariantList> grid)
{
    // Trailing rows without any value are not records.
    while (!grid.isEmpty()) {
        bool empty = true;
        for (const QVariant &v : std::as_const(grid.last()))
            empty = empty && v.isNull();
        if (!empty)
            break;
        grid.removeLast();
    }
    int width = 0;
    for (const QVariantList &r : std::as_const(grid))
        for (int c = r.size() - 1; c >= width; --c)
            if (!r.at(c).isNull()) {
                width = c + 1;
                break;
            }
    QStringList names;
    const QVariantList head = grid.isEmpty() ? QVariantList() : grid.takeFirst();
    for (int c = 0; c < width; ++c) {
        const QVariant v = head.value(c);
        QString n = v.isNull() ? QString() : v.toString().trimmed();
        if (n.isEmpty() || names.contains(n, Qt::CaseInsensitive))
            n = QStringLiteral("F%1").arg(c + 1);
        names.append(n);
    }
    return std::make_unique<Recordset>(names, std::move(grid));
}

std::unique_ptr<Database> openExcel(const QString &file, QString *error)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = fileFailure(file, f.errorString());
        return nullptr;
    }
    f.close();
    return openBiffWorksheet(file, error);
}

} // namespace dao::detail
