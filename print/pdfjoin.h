// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pages of several PDF files put together, in order, into one document. The
// printer document keeps what a job drew as such runs of pages (its own spool,
// the part files of the workers) and joins them once, when it is ended.

#include <QList>
#include <QString>
#include <QStringList>

struct PdfPageRun {
    int file = 0;   // index into the files
    int first = 0;  // first page, from 0
    int count = 0;
};

class PdfPageList {
public:
    PdfPageList() = default;
    PdfPageList(const PdfPageList &) = delete;
    PdfPageList &operator=(const PdfPageList &) = delete;
    ~PdfPageList() { discard(); }

    bool isEmpty() const { return m_runs.isEmpty(); }
    // Takes the file over (it is removed with the list); its index.
    int addFile(const QString &path);
    // Pages of a file added before; runs that continue each other are merged.
    void addPages(int file, int first, int count);
    void addWholeFile(const QString &path, int pages);
    int pageCount() const { return m_pages; }
    int fileCount() const { return int(m_files.size()); }
    // Appends other's files and pages; other is left empty, its files kept.
    void takeFrom(PdfPageList &other);

    // Writes the pages in order into out (replacing it). The files stay. False
    // with a German description when a file cannot be read or out not written.
    bool join(const QString &out, QString *error) const;
    // Removes every file and forgets the pages.
    void discard();
    // Forgets the files and pages, leaving the files where they are.
    void release();

private:
    QStringList m_files;
    QList<PdfPageRun> m_runs;
    int m_pages = 0;
};
