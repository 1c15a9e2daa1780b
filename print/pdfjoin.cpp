// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdfjoin.h"
#include "messagetext.h"

#include <QFile>

// qpdf 11 warns unless told which of its pointer forms we use: none.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>
#include <memory>
#include <vector>

int PdfPageList::addFile(const QString &path)
{
    m_files.append(path);
    return int(m_files.size() - 1);
}

void PdfPageList::addPages(int file, int first, int count)
{
    if (count <= 0)
        return;
    m_pages += count;
    if (!m_runs.isEmpty()) {
        PdfPageRun &last = m_runs.last();
        if (last.file == file && last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    m_runs.append({file, first, count});
}

void PdfPageList::addWholeFile(const QString &path, int pages)
{
    addPages(addFile(path), 0, pages);
}

void PdfPageList::takeFrom(PdfPageList &other)
{
    const int offset = int(m_files.size());
    m_files += other.m_files;
    for (const PdfPageRun &r : std::as_const(other.m_runs))
        addPages(r.file + offset, r.first, r.count);
    other.m_files.clear();
    other.m_runs.clear();
    other.m_pages = 0;
}

bool PdfPageList::join(const QString &out, QString *error) const
{
    try {
        // Each part read whole: qpdf reads a file in many small seeks and reads,
        // two fifths of the join's time, and the parts are small beside its objects.
        std::vector<QByteArray> bytes;
        bytes.reserve(size_t(m_files.size()));
        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<std::vector<QPDFPageObjectHelper>> pages;
        for (const QString &f : m_files) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            bytes.push_back(file.readAll());
            if (file.error() != QFileDevice::NoError)
                throw std::runtime_error(file.errorString().toStdString());
            auto q = std::make_unique<QPDF>();
            q->setSuppressWarnings(true);
            const QByteArray name = QFile::encodeName(f);
            q->processMemoryFile(name.constData(), bytes.back().constData(), size_t(bytes.back().size()));
            pages.push_back(QPDFPageDocumentHelper(*q).getAllPages());
            sources.push_back(std::move(q));
        }
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper target(joined);
        for (const PdfPageRun &run : m_runs) {
            const std::vector<QPDFPageObjectHelper> &from = pages.at(size_t(run.file));
            if (size_t(run.first + run.count) > from.size())
                throw std::runtime_error("missing pages");
            for (size_t p = size_t(run.first); p < size_t(run.first + run.count); ++p)
                target.addPage(from[p], false); // copies it over, sharing its fonts with earlier pages of that file
        }
        // Title and creator as a single spool has them.
        if (!sources.empty()) {
            QPDFObjectHandle info = sources.front()->getTrailer().getKey("/Info");
            if (info.isDictionary())
                joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
        }
        const QByteArray outName = QFile::encodeName(out); // the writer keeps the pointer
        QPDFWriter w(joined, outName.constData());
        w.setStreamDataMode(qpdf_s_preserve); // the pages are compressed already
        w.setDecodeLevel(qpdf_dl_none);
        // Plain objects as Qt writes them: packing them into object streams
        // would compress every page's small objects once more.
        w.setObjectStreamMode(qpdf_o_disable);
        w.write();
        return true;
    } catch (const std::exception &e) {
        QFile::remove(out);
        if (error)
            *error = withOriginal(QStringLiteral("Die Teile der Druckdatei konnten nicht zusammengefügt werden."),
                                  QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void PdfPageList::discard()
{
    for (const QString &f : std::as_const(m_files))
        QFile::remove(f);
    release();
}

void PdfPageList::release()
{
    m_files.clear();
    m_runs.clear();
    m_pages = 0;
}
