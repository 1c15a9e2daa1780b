// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelfile.h"

#include "glabelsimport.h"

#include "barcodeencoder.h"
#include "codepage1252.h"
#include "fileproblem.h"
#include "jobinputs.h"
#include "labeldocument.h"
#include "messagetext.h"
#include "numberform.h"
#include "userprompts.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <optional>

using namespace numberform;

namespace {

const QString kFileTag = QStringLiteral("vellora");
const QString kVersion = QStringLiteral("2.0");
const QString kRecordsKey = QStringLiteral("Records=");
const QString kCopiesKey = QStringLiteral("CopiesField=");
const QString kPaperNameKey = QStringLiteral("Name=");
const QString kPaperWidthKey = QStringLiteral("Width=");
const QString kPaperHeightKey = QStringLiteral("Height=");

// Lines of a file ending in CR LF (also a lone CR or LF, as files edited
// elsewhere may have), read in chunks so a large file is not held twice. Each
// byte is looked at once; a line longer than any field can be ends reading.
class LineSource {
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;

    explicit LineSource(QIODevice &dev) : m_dev(dev) {}

    std::optional<QByteArray> next()
    {
        if (m_tooLong)
            return std::nullopt;
        for (;;) {
            const char *data = m_buf.constData();
            qsizetype end = m_scan;
            while (end < m_buf.size() && data[end] != '\r' && data[end] != '\n')
                ++end;
            m_scan = end;
            if (end - m_pos > kMaxLine) {
                m_tooLong = true;
                return std::nullopt;
            }
            // A CR at the very end of the buffer may be followed by its LF in the next chunk.
            const bool needMore = end == m_buf.size() || (data[end] == '\r' && end + 1 == m_buf.size());
            if (needMore && !m_eof) {
                fill();
                continue;
            }
            if (end == m_buf.size() && m_pos == end)
                return std::nullopt; // nothing left
            QByteArray line = m_buf.mid(m_pos, end - m_pos);
            qsizetype after = end;
            if (after < m_buf.size()) {
                if (data[after] == '\r' && after + 1 < m_buf.size() && data[after + 1] == '\n')
                    after += 2;
                else
                    after += 1;
            }
            m_pos = m_scan = after;
            return line;
        }
    }

    bool tooLong() const { return m_tooLong; }

private:
    void fill()
    {
        // What is dropped was read; what stays is at most one line and a chunk.
        m_buf.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
        const QByteArray chunk = m_dev.read(1 << 16);
        if (chunk.isEmpty())
            m_eof = true;
        m_buf += chunk;
    }

    QIODevice &m_dev;
    QByteArray m_buf;
    qsizetype m_pos = 0;  // start of the next line
    qsizetype m_scan = 0; // bytes before this are known to hold no line end
    bool m_eof = false;
    bool m_tooLong = false;
};

class Reader {
public:
    Reader(QIODevice &dev, ProgressSink *progress, qint64 size)
        : m_src(dev), m_progress(progress),
          m_max(int(qMin<qint64>(size, INT_MAX)))
    {
    }

    // One line, advancing the progress bar; nothing at the end of the file.
    std::optional<QString> line()
    {
        const auto raw = m_src.next();
        if (!raw)
            return std::nullopt;
        ++m_lineNo;
        m_value = qMin<qint64>(m_value + raw->size() + 2, m_max);
        if (m_progress && m_started)
            m_progress->setValue(int(m_value));
        return fromCp1252(*raw);
    }

    void startProgress()
    {
        m_started = true;
        if (m_progress) {
            m_progress->start(m_max);
            m_progress->setValue(int(m_value));
        }
    }
    void finishProgress()
    {
        if (m_progress && m_started)
            m_progress->finish();
    }

    void remember(const QString &what)
    {
        m_failure = what;
        ++m_failures;
    }
    void forget() { m_failure.clear(); }
    int failures() const { return m_failures; }
    const QString &failure() const { return m_failure; }
    int lineNo() const { return m_lineNo; }

    // Field readers for a record (or the header). Each takes one line; at the end of
    // the file it notes the cut and leaves the field alone. A value the field cannot
    // take is remembered as a failure and leaves the field alone as well.
    bool text(QString &field)
    {
        const auto l = line();
        if (!l)
            return cut();
        field = *l;
        return true;
    }
    bool real(float &field, const char *name, bool nonNegative = false)
    {
        const auto l = line();
        if (!l)
            return cut();
        const auto v = toFloat(leadingNumber(*l));
        if (!v || (nonNegative && *v < 0))
            refuse(*l, name);
        else
            field = *v;
        return true;
    }
    bool int16(std::int16_t &field, const char *name, int lo = INT16_MIN, int hi = INT16_MAX)
    {
        const auto l = line();
        if (!l)
            return cut();
        const auto v = toInt16(leadingNumber(*l));
        if (!v || *v < lo || *v > hi)
            refuse(*l, name);
        else
            field = *v;
        return true;
    }
    // One field of a kind's record from its own line; false at the end of the file.
    template <class T> bool field(const Field<T> &f, T &e)
    {
        const auto l = line();
        if (!l)
            return cut();
        take(f, e, *l);
        return true;
    }

    // A record in the form of its kind's descriptor; stops at the first field the end of the file cuts.
    template <class T> void fields(T &e)
    {
        using D = ElementDescriptor<T>;
        if constexpr (D::form == RecordForm::Keyed) {
            // Up to the first blank line; keys this build does not know are skipped.
            while (const auto l = line()) {
                if (l->isEmpty())
                    return;
                for (const Field<T> &f : D::fields) {
                    const QString key = QLatin1String(f.name) + u'=';
                    if (l->startsWith(key)) {
                        take(f, e, l->mid(key.size()));
                        break;
                    }
                }
            }
            cut();
        } else {
            for (const Field<T> &f : D::fields)
                if (!field(f, e))
                    return;
        }
    }

    bool isCut() const { return m_cut; }
    bool tooLong() const { return m_src.tooLong(); }

    // After a record's handling: a record cut short by the end of the file is the
    // last thing in it, so its failure is remembered last.
    void endRecord(const QString &tag, int tagLine)
    {
        if (m_cut)
            remember(QStringLiteral("Die Datei ist unvollständig: der Datensatz %1 ab Zeile %2 "
                                    "endet vor seinem letzten Feld.")
                         .arg(tag)
                         .arg(tagLine));
    }

private:
    bool cut()
    {
        m_cut = true;
        return false;
    }

    template <class T> void take(const Field<T> &f, T &e, const QString &value)
    {
        std::visit(
            [&](auto member) {
                using V = std::remove_reference_t<decltype(e.*member)>;
                V &target = e.*member;
                if constexpr (std::is_same_v<V, QString>) {
                    target = value;
                } else if constexpr (std::is_same_v<V, bool>) {
                    target = readFlag(value);
                } else if constexpr (std::is_same_v<V, QStringList>) {
                    // accepts() judges an entry by its length.
                    if (target.size() >= f.hi)
                        refuse(value, f.name);
                    else if (f.accepts && !f.accepts(double(value.size())))
                        remember(QString::fromUtf8(f.refusal).arg(m_lineNo).arg(value.size()));
                    else
                        target.append(value);
                } else {
                    std::optional<V> v;
                    if constexpr (std::is_same_v<V, float>)
                        v = toFloat(leadingNumber(value));
                    else if constexpr (std::is_same_v<V, std::int16_t>)
                        v = toInt16(leadingNumber(value));
                    else
                        v = toInt32(leadingNumber(value));
                    if (!v || *v < f.lo || *v > f.hi) {
                        refuse(value, f.name);
                    } else if (f.accepts && !f.accepts(double(*v))) {
                        if constexpr (std::is_same_v<V, float>)
                            remember(QString::fromUtf8(f.refusal).arg(m_lineNo).arg(double(*v)));
                        else
                            remember(QString::fromUtf8(f.refusal).arg(m_lineNo).arg(*v));
                    } else {
                        target = *v;
                    }
                }
            },
            f.member);
    }
    void refuse(const QString &value, const char *name)
    {
        remember(QStringLiteral("Zeile %1: Der Wert \"%2\" ist für %3 nicht zulässig.")
                     .arg(m_lineNo)
                     .arg(shortValue(value.trimmed()), QString::fromLatin1(name)));
    }

    LineSource m_src;
    ProgressSink *m_progress;
    const int m_max;
    qint64 m_value = 0;
    bool m_started = false;
    bool m_cut = false;
    int m_lineNo = 0;
    int m_failures = 0;
    QString m_failure;
};

// Stops a field sequence at the first field that meets the end of the file.
#define FIELD(expr) if (!(expr)) break

class LabelFileReader {
public:
    LabelFileReader(Reader &r, LabelDocument &doc, UserPrompts &prompts, qint64 picturePixels)
        : r(r), doc(doc), prompts(prompts), budget(picturePixels)
    {
    }

    // The pictures took more than the budget: the label is refused with this.
    const QString &overBudget() const { return m_overBudget; }

    void header()
    {
        SheetFormat s = doc.sheet;
        DatabaseLink link = doc.link;
        do {
            QString version;
            FIELD(r.text(version)); // not read
            FIELD(r.real(s.BTop, "BTop"));
            FIELD(r.real(s.BBottom, "BBottom"));
            FIELD(r.real(s.BLeft, "BLeft"));
            FIELD(r.real(s.BRight, "BRight"));
            FIELD(r.int16(s.LabelsX, "LabelsX"));
            FIELD(r.int16(s.LabelsY, "LabelsY"));
            FIELD(r.real(s.LabelWidth, "LabelWidth"));
            FIELD(r.real(s.LabelHeight, "LabelHeight"));
            FIELD(r.real(s.DifX, "DifX"));
            FIELD(r.real(s.DifY, "DifY"));
            FIELD(r.text(link.DbType));
            FIELD(r.text(link.DbName));
            FIELD(r.text(link.DbTable));
        } while (false);
        doc.modifySheet([&s](SheetFormat &sheet) { sheet = s; });
        doc.modifyLink([&link](DatabaseLink &l) { l = link; });
        if (r.isCut())
            r.remember(QStringLiteral("Die Datei ist unvollständig: sie endet nach Zeile %1, "
                                      "mitten im Kopf der Labeldatei.")
                           .arg(r.lineNo()));
    }

    void records()
    {
        while (const auto l = r.line()) {
            const QString tag = l->toUpper();
            const int tagLine = r.lineNo();
            if (tag == u"EXTEND")
                extend();
            else if (tag == u"IMG_BPIC")
                background();
            else if (tag == u"LBL_PRINT")
                printChoice();
            else if (tag == u"LBL_PAPER")
                paper();
            else if (!element(tag))
                continue;
            r.endRecord(*l, tagLine);
            if (r.isCut() || !m_overBudget.isEmpty())
                break;
        }
        if (!m_behind.isEmpty())
            doc.sendToBack(m_behind);
    }

private:
    bool outside(float left, float top) const
    {
        return left > doc.sheet.LabelWidth || top > doc.sheet.LabelHeight;
    }

    // Before an element is added: the count stops at its largest value.
    void count()
    {
        if (doc.ObjectCount == INT16_MAX)
            r.remember(QStringLiteral("Zeile %1: Die Datei enthält mehr Elemente, als ein Label "
                                      "zählen kann.")
                           .arg(r.lineNo()));
    }

    void extend()
    {
        std::int16_t mode = doc.sheet.PaperMode;
        if (r.int16(mode, "PaperMode"))
            doc.modifySheet([mode](SheetFormat &s) { s.setPaperMode(mode); });
    }

    void notFound(const QString &path)
    {
        prompts.message(QStringLiteral("Label-Fehler"),
                        QStringLiteral("Grafikdatei nicht gefunden:\r\n") + path, MsgIcon::Stop);
    }

    // Loads the picture of p; with Stretch false it takes the picture's own size.
    bool load(PictureObject &p, const QString &path)
    {
        // A file used by many records is decoded (or fails) once and is counted once.
        auto it = loaded.constFind(path);
        if (it == loaded.constEnd()) {
            Loaded one;
            one.picture = loadPictureFile(path, &one.error, &budget);
            const ReadBudget *time = ReadBudget::current();
            if (budget.exceeded() || (time && time->spent())) {
                m_overBudget = budget.exceeded() ? one.error : time->overText();
                p.picture = LabelPicture{};
                return false;
            }
            it = loaded.insert(path, one);
        }
        const LabelPicture pic = it->picture;
        const QString error = it->error;
        if (pic.isNull()) {
            p.picture = LabelPicture{};
            r.remember(QStringLiteral("Die Grafikdatei %1 konnte nicht geladen werden: %2")
                           .arg(path, error));
            return false;
        }
        p.picture = pic;
        if (!p.Stretch) {
            const QSizeF mm = pic.naturalSizeMm();
            p.Width = float(mm.width());
            p.Height = float(mm.height());
        }
        return true;
    }

    void background()
    {
        BackgroundPicture b = doc.img_BPic;
        r.fields(b);
        if (b.FileName.isEmpty()) {
            b.picture = LabelPicture{};
        } else {
            const QString path = doc.resolvePath(b.FileName);
            if (QFileInfo::exists(path)) {
                load(b, path);
                count(); // also when the picture failed to load
                doc.addBackground(b); // always behind everything
                return;
            }
            b.picture = LabelPicture{};
            notFound(b.FileName);
        }
        doc.modifyBackground([&b](BackgroundPicture &bg) { bg = b; });
    }

    // The record of the kind tagged so (upper case); false for no kind's tag.
    bool element(const QString &tag)
    {
        bool known = false;
        forEachElementType([&]<class T>(std::type_identity<T>) {
            if (!known && tag.compare(QLatin1String(ElementDescriptor<T>::tag), Qt::CaseInsensitive) == 0) {
                known = true;
                element<T>();
            }
        });
        return known;
    }

    // A record becomes an element only once it is known to stay: it takes the next
    // free index and comes to the front (frames: the back) just as if it had been
    // created first and removed again.
    template <class T> void element()
    {
        using D = ElementDescriptor<T>;
        T e = doc.table<T>().value(0);
        const int failuresBefore = r.failures();
        r.fields(e);
        if (!D::settle(e))
            return;
        const QPointF at = D::origin(e);
        if (outside(float(at.x()), float(at.y())))
            return;
        if constexpr (D::loadsPicture) {
            // Earlier failures are forgotten; one in this record's own fields is kept.
            if (r.failures() == failuresBefore)
                r.forget();
            const QString path = doc.resolvePath(e.FileName);
            if (!QFileInfo::exists(path)) {
                notFound(e.FileName);
                return;
            }
            if (!load(e, path))
                return;
        }
        count();
        const int idx = doc.add(e);
        if (D::behind)
            m_behind.append({D::kind, idx}); // sent to the back together after the records
    }

    // Keyed lines: no value can look like a tag to a reader that skips this record.
    void printChoice()
    {
        PrintChoice c;
        for (int i = 0; i < 2; ++i) {
            QString l;
            if (!r.text(l))
                break;
            if (l.startsWith(kRecordsKey))
                c.Records = l.mid(kRecordsKey.size());
            else if (l.startsWith(kCopiesKey))
                c.CopiesField = l.mid(kCopiesKey.size());
        }
        doc.setPrintChoice(c);
    }

    // The paper, after EXTEND: the mode read there turns it. A standard paper has
    // its own size; a name or size this reader cannot use leaves the label on A4.
    void paper()
    {
        QString name;
        double width = 0, height = 0;
        for (int i = 0; i < 3; ++i) {
            QString l;
            if (!r.text(l))
                break;
            if (l.startsWith(kPaperNameKey))
                name = l.mid(kPaperNameKey.size()).trimmed();
            else if (l.startsWith(kPaperWidthKey))
                width = leadingNumber(QStringView(l).mid(kPaperWidthKey.size()));
            else if (l.startsWith(kPaperHeightKey))
                height = leadingNumber(QStringView(l).mid(kPaperHeightKey.size()));
        }
        const std::optional<PaperKind> kind = paperKindFromName(name);
        if (!kind) {
            r.remember(QStringLiteral("Zeile %1: Das Papierformat „%2“ ist unbekannt; das Label bleibt auf A4.")
                           .arg(r.lineNo()).arg(shortValue(name)));
            return;
        }
        if (*kind == PaperKind::Custom || *kind == PaperKind::Roll) {
            const auto fits = [](double v) { return v >= 1 && v <= kMaxPaperMm; };
            if (!fits(width) || !fits(height)) {
                r.remember(QStringLiteral("Zeile %1: Die Papiergröße %2 x %3 mm liegt nicht zwischen 1 und "
                                          "1000 mm; das Label bleibt auf A4.")
                               .arg(r.lineNo()).arg(width).arg(height));
                return;
            }
        }
        const SheetPaper p = standardPaper(*kind, float(width), float(height));
        doc.modifySheet([&p](SheetFormat &s) { s.setPaper(p); });
    }

    Reader &r;
    LabelDocument &doc;
    UserPrompts &prompts;
    PictureBudget budget;
    struct Loaded {
        LabelPicture picture;
        QString error;
    };
    QHash<QString, Loaded> loaded;
    QString m_overBudget;
    QList<ElementRef> m_behind; // frames read, in order
};

#undef FIELD

} // namespace

ReadResult readLabelFile(const QString &path, LabelDocument &doc, const LabelReadContext &ctx)
{
    RecordingPrompts silent;
    UserPrompts &prompts = ctx.prompts ? *ctx.prompts : static_cast<UserPrompts &>(silent);
    ReadBudgetScope timeScope(ctx.readMillis, ctx.readClock);

    // Only regular files: a device or pipe could be read without end.
    QFile file(path);
    const QString problem = fileProblem(path);
    if (!problem.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        prompts.message(QStringLiteral("Fehler beim Laden"),
                        QStringLiteral("Die Datei %1 konnte nicht geöffnet werden: %2.")
                            .arg(path, openFailureReason(path, file.errorString())),
                        MsgIcon::Stop);
        return ReadResult::CannotOpen;
    }

    if (glabels::looksLikeGlabels(file.peek(64))) {
        const QByteArray bytes = file.read(glabels::kMaxFileBytes + 1);
        file.close();
        QString why;
        const auto gl = glabels::parse(bytes, &why);
        if (!gl) {
            prompts.message(QStringLiteral("Fehler beim Laden"),
                            QStringLiteral("Die gLabels-Datei %1 wurde nicht übernommen: %2").arg(path, why),
                            MsgIcon::Stop);
            return ReadResult::Refused;
        }
        return importGlabels(*gl, path, doc, ctx);
    }

    Reader r(file, ctx.progress, file.size());
    const auto first = r.line();
    if (!first || *first != kFileTag) {
        prompts.message(QStringLiteral("Achtung"),
                        QStringLiteral("die Datei ") + path
                            + QStringLiteral("\r\nist keine gültige Labeldatei !"),
                        MsgIcon::Stop);
        return ReadResult::Refused;
    }
    r.startProgress();

    doc.baseFolder = QFileInfo(path).absolutePath();
    doc.filePath = QFileInfo(path).absoluteFilePath();
    LabelFileReader reader(r, doc, prompts, ctx.picturePixels);
    reader.header();
    // A file without EXTEND is a portrait label, without lbl_Paper one on A4.
    doc.modifySheet([](SheetFormat &s) {
        s.Paper = SheetPaper{};
        s.setPaperMode(0);
    });

    doc.CheckDbLink();
    if (doc.LinkComplete && ctx.openLink && !r.tooLong()) {
        ReadBudget::Step step(&timeScope.budget(), doc.resolvePath(doc.link.DbName));
        ctx.openLink(doc, prompts);
    }

    if (!r.isCut())
        reader.records();

    // Nothing of a refused label stays half-loaded.
    if (r.tooLong() || !reader.overBudget().isEmpty()) {
        file.close();
        doc.ClearLabel();
        r.finishProgress();
        if (r.tooLong())
            prompts.message(QStringLiteral("Achtung"),
                            QStringLiteral("die Datei ") + path
                                + QStringLiteral("\r\nist keine gültige Labeldatei !"),
                            MsgIcon::Stop);
        else
            prompts.message(QStringLiteral("Fehler beim Laden"),
                            QStringLiteral("Die Datei %1 wurde nicht geladen: %2").arg(path, reader.overBudget()),
                            MsgIcon::Stop);
        return ReadResult::Refused;
    }

    if (!r.failure().isEmpty())
        prompts.message(QStringLiteral("Fehler beim Laden"), r.failure(), MsgIcon::None);
    file.close();
    doc.loadFinished();
    r.finishProgress();
    return ReadResult::Read;
}

namespace {

class Writer {
public:
    // Relative names are taken against the folder of the file they were read from;
    // a file written into another folder gets the full path, so it still finds them.
    Writer(const LabelDocument &doc, const QString &path) : m_doc(doc)
    {
        const QString from = QDir::cleanPath(doc.baseFolder);
        const QString to = QDir::cleanPath(QFileInfo(path).absolutePath());
        m_rebase = !doc.baseFolder.isEmpty() && from != to;
    }
    // A picture name, also one whose file is missing for now.
    QString relocated(const QString &stored) const
    {
        if (!m_rebase || stored.isEmpty() || QDir::isAbsolutePath(stored))
            return stored;
        const QString full = m_doc.resolvePath(stored);
        // A Windows drive path not found here is no name below the old folder.
        const bool drive = stored.size() >= 3 && stored[0].isLetter() && stored[1] == u':'
            && (stored[2] == u'\\' || stored[2] == u'/');
        return drive && !QFileInfo::exists(full) ? stored : full;
    }
    // The database name may be a server's connection text rather than a path: only
    // a name that is there as a file or folder is taken as one.
    QString relocatedDatabase(const QString &stored) const
    {
        const QString full = relocated(stored);
        return full == stored || QFileInfo::exists(full) ? full : stored;
    }

    void put(const QString &s)
    {
        QString one = s;
        // A line break inside a value would shift every following line.
        one.replace(u'\r', u' ');
        one.replace(u'\n', u' ');
        m_out += toCp1252(one);
        m_out += "\r\n";
    }
    void num(float v) { put(formatNumber(v)); }
    void num(int v) { put(formatNumber(v)); }
    void blanks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_out += "\r\n";
    }
    // A record in the form of its kind's descriptor, with its blank lines.
    template <class T> void record(const QString &tag, const T &e)
    {
        using D = ElementDescriptor<T>;
        put(tag);
        for (const Field<T> &f : D::fields) {
            const QString key = D::form == RecordForm::Keyed ? QLatin1String(f.name) + u'=' : QString();
            std::visit(
                [&](auto member) {
                    const auto &v = e.*member;
                    using V = std::remove_cvref_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, QString>)
                        put(key + (f.path ? relocated(v) : v));
                    else if constexpr (std::is_same_v<V, QStringList>)
                        for (const QString &one : v)
                            put(key + one);
                    else if constexpr (std::is_same_v<V, bool>)
                        put(key + formatFlag(v));
                    else if constexpr (std::is_same_v<V, float>)
                        put(key + formatNumber(v));
                    else if constexpr (std::is_same_v<V, std::int16_t>)
                        put(key + formatNumber(int(v)));
                    else
                        put(key + formatColor(v));
                },
                f.member);
        }
        blanks(D::blankLines);
    }
    const QByteArray &bytes() const { return m_out; }

private:
    const LabelDocument &m_doc;
    bool m_rebase = false;
    QByteArray m_out;
};

} // namespace

bool writeLabelFile(const LabelDocument &doc, const QString &path, QString *error, OutputName name)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht gespeichert werden: %2").arg(path, why);
        return false;
    };
    // Saving over the label itself is what saving is; over its pictures or its
    // database it is not.
    OutputFile out(path, name);
    QStringList inputs = labelInputFiles(doc);
    inputs.removeAll(doc.filePath);
    out.setInputs(inputs);
    if (const QString why = out.check(); !why.isEmpty())
        return fail(why);
    Writer w(doc, path);
    const SheetFormat &s = doc.sheet;
    w.put(kFileTag);
    w.put(kVersion);
    w.num(s.BTop);
    w.num(s.BBottom);
    w.num(s.BLeft);
    w.num(s.BRight);
    w.num(int(s.LabelsX));
    w.num(int(s.LabelsY));
    w.num(s.LabelWidth);
    w.num(s.LabelHeight);
    w.num(s.DifX);
    w.num(s.DifY);
    w.put(doc.link.DbType);
    w.put(w.relocatedDatabase(doc.link.DbName));
    w.put(doc.link.DbTable);

    w.put(QStringLiteral("EXTEND"));
    w.num(int(s.PaperMode));
    w.blanks(9);

    w.record(QStringLiteral("img_BPic"), doc.img_BPic);

    // Codes came after the frames, so readers that know no codes meet them last;
    // they skip their lines as lines that are no tag. Later kinds follow them.
    forEachElementType([&]<class T>(std::type_identity<T>) {
        for (int i : doc.indices(ElementDescriptor<T>::kind))
            w.record(QLatin1String(ElementDescriptor<T>::tag), doc.table<T>()[i]);
    });
    // Last, and only when chosen: files without a choice stay as they were.
    if (!doc.printChoice().isEmpty()) {
        w.put(QStringLiteral("lbl_Print"));
        w.put(kRecordsKey + doc.printChoice().Records);
        w.put(kCopiesKey + doc.printChoice().CopiesField);
        w.blanks(3);
    }
    // Only off A4, so A4 labels stay byte for byte as before; a reader that does
    // not know the record prints on A4.
    if (!(s.Paper == SheetPaper{})) {
        w.put(QStringLiteral("lbl_Paper"));
        w.put(kPaperNameKey + paperName(s.Paper.kind));
        w.put(kPaperWidthKey + formatNumber(s.Paper.width).trimmed());
        w.put(kPaperHeightKey + formatNumber(s.Paper.height).trimmed());
        w.blanks(3);
    }

    if (!out.open() || !out.write(w.bytes()) || !out.commit())
        return fail(out.errorString());
    if (error)
        error->clear();
    return true;
}
