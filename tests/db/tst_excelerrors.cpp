// SPDX-License-Identifier: GPL-2.0-or-later
// Worksheets whose cells hold error values (#DIV/0!, #N/A, ...), as a cell of
// their own or as the stored result of a formula, in every BIFF version.
#include "dataaccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Both the BIFF records and the compound file around them are little-endian, whatever the machine
// running the test. Only the low 16 bits of the value are kept.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
// A record is its id, the length of its body and the body. The length leaves out the four header
// bytes, so an empty end record 0x000A is 0A 00 00 00.
QByteArray rec(int id, const QByteArray &body) { return le16(id) + le16(int(body.size())) + body; }

// Error codes as the file stores them.
enum : uchar { Null = 0x00, Div0 = 0x07, Value = 0x0F, Ref = 0x17, Name = 0x1D, Num = 0x24, NA = 0x2A };

// One worksheet substream's cells, written for the BIFF version given.
struct Cells {
    // One of 3, 4, 5 or 8; it decides the record layouts below.
    int biff;
    QByteArray out;

    // The six bytes that open every cell record: row, column and format index 0.
    QByteArray at(int row, int col) const { return le16(row) + le16(col) + le16(0); }
    // BIFF8 puts a flag byte after the length, with 0 for one byte per character. The length is
    // counted in bytes, so the text must use one byte per character.
    void label(int row, int col, const QByteArray &s)
    {
        if (biff == 8)
            out += rec(0x0204, at(row, col) + le16(int(s.size())) + QByteArray(1, '\0') + s);
        else
            out += rec(0x0204, at(row, col) + le16(int(s.size())) + s);
    }
    void number(int row, int col, double v)
    {
        QByteArray d(8, '\0');
        qToLittleEndian<double>(v, d.data());
        out += rec(0x0203, at(row, col) + d);
    }
    // The last byte tells an error (1) from a boolean (0), as both share this record.
    void error(int row, int col, uchar code) { out += rec(0x0205, at(row, col) + QByteArray(1, char(code)) + QByteArray(1, '\1')); }
    // A formula whose stored result is an error.
    void formulaError(int row, int col, uchar code)
    {
        // The eight bytes normally hold a double. FF FF at the end marks another kind of result,
        // byte 0 says error and byte 2 holds the code, so #N/A is 02 00 2A 00 00 00 FF FF.
        QByteArray result(8, '\0');
        result[0] = 2;
        result[2] = char(code);
        result[6] = result[7] = char(0xFF);
        // The length is given because the bytes include a zero, which would end a plain C string.
        const QByteArray tokens = QByteArray("\x1E\x01\x00", 3); // the number 1
        QByteArray body = at(row, col) + result + le16(0);
        // From BIFF5 on, four more bytes stand between the flags and the length of the tokens.
        if (biff >= 5)
            body += le32(0);
        body += le16(int(tokens.size())) + tokens;
        out += rec(biff == 3 ? 0x0206 : biff == 4 ? 0x0406 : 0x0006, body);
    }
};

// Header: Name, #DIV/0!, #N/A, Betrag; then Anna and Bert with more errors.
QByteArray sheetCells(int biff)
{
    // Each of the seven codes is used once, and every row has both plain error cells and formula
    // results. A change here must be carried over to dimensions() and to the expected texts in
    // errorCellsKeepTheirText.
    Cells c{biff, {}};
    c.label(0, 0, "Name");
    c.error(0, 1, Div0);
    c.formulaError(0, 2, NA);
    c.label(0, 3, "Betrag");
    c.label(1, 0, "Anna");
    c.formulaError(1, 1, Value);
    c.error(1, 2, Num);
    c.number(1, 3, 12.5);
    c.label(2, 0, "Bert");
    c.error(2, 1, Null);
    c.formulaError(2, 2, Name);
    c.error(2, 3, Ref);
    return c.out;
}

QByteArray dimensions(int biff)
{
    // First row, row after the last, first column, column after the last: 0, 3, 0, 4 for the cells
    // of sheetCells. BIFF8 widens the row numbers to 32 bits.
    if (biff == 8)
        return rec(0x0200, le32(0) + le32(3) + le16(0) + le16(4) + le16(0));
    return rec(0x0200, le16(0) + le16(3) + le16(0) + le16(4) + le16(0));
}

// A BIFF3 or BIFF4 worksheet file: one substream, no container.
QByteArray worksheetFile(int biff)
{
    // The id of the opening record gives the version, and 0x0010 marks a worksheet. No sheet name
    // is stored, so the test expects the table to be named after the file.
    return rec(biff == 3 ? 0x0209 : 0x0409, le16(0) + le16(0x0010) + le16(0)) + dimensions(biff) + sheetCells(biff)
        + rec(0x000A, {});
}

// A BIFF5 or BIFF8 workbook stream with the one sheet "Fehler".
QByteArray workbookStream(int biff)
{
    // Opens a substream: type 0x0005 for the workbook globals, 0x0010 for a worksheet. BIFF8 has
    // eight bytes more.
    const auto bof = [biff](int type) {
        QByteArray body = le16(biff == 8 ? 0x0600 : 0x0500) + le16(type) + le16(0x0DBB) + le16(0x07CC);
        if (biff == 8)
            body += le32(0) + le32(0x0006);
        return rec(0x0809, body);
    };
    const QByteArray name = "Fehler";
    const QByteArray sheetName = biff == 8 ? QByteArray(1, char(name.size())) + QByteArray(1, '\0') + name
                                           : QByteArray(1, char(name.size())) + name;
    QByteArray globals = bof(0x0005) + rec(0x0042, le16(biff == 8 ? 1200 : 1252));
    // Four bytes of record header, six for offset and flags, then the name: 17 for BIFF5, 18 for
    // BIFF8.
    const int boundsheetSize = 4 + 6 + int(sheetName.size());
    const int eofSize = 4;
    // The sheet's offset must be known before its record is written, so the sizes still to come
    // are added up. For BIFF5 that is 18 + 17 + 4 = 39, exactly where the second bof lands.
    const quint32 sheetAt = quint32(globals.size() + boundsheetSize + eofSize);
    globals += rec(0x0085, le32(sheetAt) + QByteArray(2, '\0') + sheetName) + rec(0x000A, {});
    return globals + bof(0x0010) + dimensions(biff) + sheetCells(biff) + rec(0x000A, {});
}

// The smallest compound file around one stream: FAT in sector 0, directory in
// sector 1, the stream (padded past the mini-stream cutoff) from sector 2 on.
QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    const int realSize = int(stream.size());
    // A stream shorter than 4096 bytes would have to live in the mini stream, which this file does
    // without.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Fills the last sector; the outer remainder adds nothing when the size is already a multiple
    // of 512.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const int sectors = int(stream.size() / 512);
    const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF;

    // Version 3 with 512-byte sectors (2 to the power 9), one FAT sector and the directory at
    // sector 1. The closing le32(0) is the first entry of the FAT sector list and names sector 0;
    // the loop below marks the other entries free.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + le16(0x3E) + le16(3)
        + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0') + le32(0) + le32(1) + le32(1) + le32(0) + le32(4096)
        + le32(end) + le32(0) + le32(end) + le32(0) + le32(0);
    while (header.size() < 512)
        header += le32(free);

    QByteArray fat = le32(0xFFFFFFFD) + le32(end);
    // Part i of the stream lies in sector i + 2, so its entry points to i + 3. Eight parts give 3
    // to 9 and then the end mark. One FAT sector has 128 entries, which leaves room for 126 parts.
    for (int i = 0; i < sectors; ++i)
        fat += le32(i + 1 < sectors ? quint32(i + 3) : end);
    while (fat.size() < 512)
        fat += le32(free);

    // Builds one 128-byte directory entry. The name fills 64 bytes, and its length counts bytes
    // including the terminator, so "Book" gives 10. leftJustified does not cut, so a name may have
    // 31 characters at most.
    const auto entry = [](const QString &n, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : n)
            e += le16(ch.unicode());
        e = e.leftJustified(64, '\0');
        e += le16(n.isEmpty() ? 0 : int(n.size() + 1) * 2);
        e += char(type);
        e += char(1);
        e += le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(child);
        e += QByteArray(16 + 4 + 16, '\0');
        e += le32(start) + le32(size) + le32(0);
        return e;
    };
    // The root's child is entry 1, the stream, which starts at sector 2. Its size is given as at
    // least 4096, because a reader would look for anything smaller in the mini stream.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, end, 0)
        + entry(streamName, 2, 0xFFFFFFFF, 2, quint32(qMax(realSize, 4096)));
    // Two unused entries bring the directory to four times 128 bytes, one full sector.
    dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    return header + fat + dir + stream;
}

} // namespace

// The workbooks are built byte by byte while the data rows are set up, then read back through dao.
// The same cells go into every version, so one set of expected texts serves all rows.
class TestExcelErrors : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void errorCellsKeepTheirText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        // Writes the file at once and returns its path for the row. The files last until the tests
        // run because m_dir belongs to the test object.
        const auto put = [this](const QString &name, const QByteArray &bytes) {
            QFile f(m_dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(f.fileName()));
            f.write(bytes);
            return f.fileName();
        };
        QTest::newRow("BIFF3") << put("fehler3.xls", worksheetFile(3)) << "fehler3$";
        QTest::newRow("BIFF4") << put("fehler4.xls", worksheetFile(4)) << "fehler4$";
        // BIFF5 keeps its workbook in a stream called "Book", BIFF8 in "Workbook". The table name
        // comes from the sheet record here, not from the file.
        QTest::newRow("BIFF5") << put("fehler5.xls", compoundFile("Book", workbookStream(5))) << "Fehler$";
        QTest::newRow("BIFF8") << put("fehler8.xls", compoundFile("Workbook", workbookStream(8))) << "Fehler$";
    }
    void errorCellsKeepTheirText()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QString error;
        // The type string is the same for all four files, so the reader has to tell the version
        // from the contents.
        const auto db = dao::OpenDatabase(file, QStringLiteral("Excel 5.0;"), &error);
        QVERIFY2(db, qPrintable(error));
        const auto rs = db->OpenRecordset(table, &error);
        QVERIFY2(rs, qPrintable(error));
        // The first row gives the field names, so errors in it must come through as text too.
        QCOMPARE(rs->fieldNames(), (QStringList{"Name", "#DIV/0!", "#N/A", "Betrag"}));
        // The sheet has three rows, but the header is not a record.
        QCOMPARE(rs->RecordCount(), 2);
        QStringList rows;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << rs->value(c).toString();
            rows << cells.join(u'|');
        }
        QCOMPARE(rows, (QStringList{"Anna|#VALUE!|#NUM!|12.5", "Bert|#NULL!|#NAME?|#REF!"}));
    }
};

QTEST_MAIN(TestExcelErrors)
#include "tst_excelerrors.moc"
