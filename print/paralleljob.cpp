// SPDX-License-Identifier: GPL-2.0-or-later
#include "paralleljob.h"

#include "barcodeencoder.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "partsurface.h"
#include "placeholders.h"
#include "pdfjoin.h"
#include "printjob.h"
#include "userprompts.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

namespace {

constexpr int kMostWorkers = 8;
// Pages a worker should have at least, or starting it costs more than it gains.
constexpr qint64 kPagesPerWorker = 4;
// Pages handed out and not yet collected, per worker: the pages are taken in
// order, so a worker the system holds back for a while must not stop the others
// (with 3, four workers on a busy machine drew at half speed). A page waiting is
// its labels' records, a few KB.
constexpr qint64 kPagesAhead = 16;
// Joining holds every page's objects in memory, about 18 KB a page: beyond
// this the document would outgrow the job's memory, so one thread draws it.
constexpr qint64 kMostJoinedPages = 5000;

int coresAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Answers already asked, handed out in the order drawing asks for them.
class AskedAnswers : public UserPrompts {
public:
    QStringList answers;
    qsizetype next = 0;
    MsgAnswer message(const QString &, const QString &, MsgIcon, MsgButtons) override { return MsgAnswer::Ok; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return next < answers.size() ? answers.at(next++) : QString();
    }
};

// Draws nothing: the label's walk run only for what it asks.
class AskingSurface : public DrawingSurface {
public:
    explicit AskingSurface(const DrawingSurface &like) : m_w(like.ScaleWidth()), m_h(like.ScaleHeight()) {}
    double ScaleWidth() const override { return m_w; }
    double ScaleHeight() const override { return m_h; }
    double TextWidth(const QString &) override { return 0; }
    double TextHeight(const QString &) override { return 0; }
    double TwipsPerPixelX() const override { return 1; }

protected:
    double drawText(const QString &, double, double, bool) override { return 0; }
    double averageCharWidth() override { return 1; }
    void drawLine(double, double, double, double, OleColor) override {}
    void drawBox(double, double, double, double, OleColor) override {}
    void drawFilledBox(double, double, double, double, OleColor) override {}
    void drawFilledBoxes(const QList<QRectF> &, double, double, double, double, OleColor) override {}
    void drawFilledPolygons(const QList<QPolygonF> &, double, double, double, double, OleColor) override {}
    void drawCircle(double, double, double, OleColor, double) override {}
    bool drawPicture(const LabelPicture &, double, double, std::optional<double>, std::optional<double>) override
    {
        return true;
    }

private:
    double m_w, m_h;
};

// Asks the user and notes the answers in the order asked.
class NotingPrompts : public UserPrompts {
public:
    explicit NotingPrompts(UserPrompts &user) : m_user(user) {}
    QStringList answers;
    MsgAnswer message(const QString &, const QString &, MsgIcon, MsgButtons) override { return MsgAnswer::Ok; }
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &preset) override
    {
        const std::optional<QString> a = m_user.input(prompt, title, preset);
        answers.append(a.value_or(QString()));
        return a;
    }

private:
    UserPrompts &m_user;
};

// Whether a label may ask something while it prints: any text or code filled
// by other means than its caption, a running number, the date or a field.
bool mayAsk(const LabelDocument &doc)
{
    const auto filledAlone = [](int kind) {
        return kind == TextPlain || kind == TextNumber || kind == TextDate || kind == TextDatabase;
    };
    for (int i : doc.indices(KindText))
        if (!filledAlone(doc.lbl_Text.value(i).textKind()))
            return true;
    for (int i : doc.indices(KindBarcode))
        if (!filledAlone(doc.lbl_Code.value(i).textKind()))
            return true;
    // A text block asks for its {?...} placeholders.
    for (const TextBlockObject &b : doc.table<TextBlockObject>())
        for (const QString &line : b.Lines)
            for (const placeholders::Piece &p : placeholders::parse(line).pieces)
                if (p.kind == placeholders::Piece::Ask)
                    return true;
    return false;
}

struct LabelTask {
    LabelRenderInput in;
    std::shared_ptr<const dao::Recordset> record;
    QStringList answers;
};

struct Outcome {
    QString failure, codeFailure;
    qint64 cutAt = 0;
};

// What a label left to tell, if anything.
void note(QList<Outcome> &outcomes, const LabelRenderInput &in, const QString &failure, const QString &codeFailure,
          bool blockCut)
{
    const qint64 cutAt = blockCut ? (in.recordNumber ? in.recordNumber : in.number) : 0;
    if (!failure.isEmpty() || !codeFailure.isEmpty() || cutAt)
        outcomes.append({failure, codeFailure, cutAt});
}

struct PageResult {
    // The page's labels, back to be freed by the job's thread that copied their
    // records: a worker freeing them would take that thread's heap lock as it allocates.
    std::vector<LabelTask> labels;
    bool done = false;
    int part = -1, page = -1; // where the worker drew it
    bool failed = false, noRoom = false;
    QList<Outcome> outcomes; // only labels that left something to tell
};

// Draws one label with its answers; what it leaves to tell goes to outcomes.
void drawLabel(DrawingSurface &s, const LabelDocument &doc, const LabelTask &t, BarcodeEncoder &encoder,
               AskedAnswers &answers, QList<Outcome> &outcomes)
{
    LabelRenderInput in = t.in;
    in.record = t.record.get();
    in.encoder = &encoder;
    answers.answers = t.answers;
    answers.next = 0;
    QString codeFailure;
    bool blockCut = false;
    const QString failure = renderLabel(s, doc, in, answers, &codeFailure, &blockCut);
    note(outcomes, in, failure, codeFailure, blockCut);
}

// The current record as a set of its own, for a worker to read later.
std::shared_ptr<const dao::Recordset> copyRecord(const dao::Recordset &rs)
{
    const qsizetype fields = rs.fieldNames().size();
    QVariantList row;
    row.reserve(fields);
    for (int i = 0; i < fields; ++i)
        row.append(rs.value(i));
    return std::make_shared<const dao::Recordset>(rs, std::move(row));
}

} // namespace

int printWorkers(int wanted, qint64 pages, qint64 documentPages)
{
    if (wanted == 1 || pages < 2)
        return 1;
    if (wanted > 1) // told: as many as there are pages for
        return int(std::min<qint64>({wanted, kMostWorkers, pages}));
    if (pages + documentPages > kMostJoinedPages)
        return 1;
    const qint64 worthIt = pages / kPagesPerWorker;
    return int(std::max<qint64>(1, std::min<qint64>({coresAvailable(), kMostWorkers, worthIt})));
}

struct ParallelPages::Shared {
    PartLayout layout;
    std::vector<std::unique_ptr<LabelDocument>> docs; // one per worker: threads share no document
    std::vector<std::thread> threads;
    std::vector<QString> partPaths;
    std::vector<bool> partFailed;

    std::mutex mutex;
    std::condition_variable work, drawn;
    std::deque<std::pair<qint64, std::vector<LabelTask>>> queue;
    bool closing = false;
    std::deque<PageResult> results; // from page `collected` on
    qint64 collected = 0;

    std::vector<LabelTask> page;   // being filled
    std::vector<std::pair<int, int>> order; // part and page of each page handed out, in order
    qint64 handedOut = 0;
    QList<Outcome> untold;
    std::shared_ptr<const dao::Recordset> lastRecord;
    qint64 lastPosition = -1;
    bool failed = false, noRoom = false;
    BarcodeEncoder hereEncoder;
    BarcodeEncoder *encoder = &hereEncoder;

    void run(int w)
    {
        PartSurface part(layout);
        part.FillStyle = 1;
        part.DrawWidth = 1;
        BarcodeEncoder encoder;
        AskedAnswers answers;
        bool first = true;
        for (;;) {
            std::pair<qint64, std::vector<LabelTask>> task;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty())
                    break;
                task = std::move(queue.front());
                queue.pop_front();
            }
            if (!first)
                part.NewPage();
            first = false;
            PageResult r;
            for (const LabelTask &t : task.second)
                drawLabel(part, *docs[size_t(w)], t, encoder, answers, r.outcomes);
            r.labels = std::move(task.second);
            r.done = true;
            r.part = w;
            r.page = part.pageCount() - 1;
            r.failed = !part.ok();
            r.noRoom = part.noRoom();
            std::lock_guard lock(mutex);
            results[size_t(task.first - collected)] = std::move(r);
            drawn.notify_all();
        }
        const bool ok = part.finish();
        std::lock_guard lock(mutex);
        partPaths[size_t(w)] = part.path();
        partFailed[size_t(w)] = !ok;
        part.keepFile();
    }

    // Takes the pages drawn in order off the results: where they lie and what to tell.
    void collect()
    {
        std::vector<PageResult> taken;
        {
            std::lock_guard lock(mutex);
            while (!results.empty() && results.front().done) {
                taken.push_back(std::move(results.front()));
                results.pop_front();
                ++collected;
            }
        }
        for (const PageResult &r : taken) {
            if (r.failed) {
                failed = true;
                noRoom = noRoom || r.noRoom;
            } else {
                order.emplace_back(r.part, r.page);
            }
            untold += r.outcomes;
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        work.notify_all();
        for (std::thread &t : threads)
            t.join();
        threads.clear();
    }
};

ParallelPages::ParallelPages(const LabelDocument &doc, PrinterOutput printer, const PrintJobInput &in, qint64 labels,
                             UserPrompts &prompts)
    : m_doc(doc), m_surface(printer.surface), m_pages(printer.pages), m_joined(printer.pages.joinedPages()),
      m_prompts(prompts), m_keepOpen(in.keepOpen)
{
    JoinedPages *joined = m_joined;
    if (!joined || labels <= 0)
        return;
    const SheetFormat &sh = doc.sheet;
    const qint64 perSheet =
        in.labelPerPage ? 1 : qint64(std::max<int>(1, sh.LabelsX)) * std::max<int>(1, sh.LabelsY);
    const qint64 before = in.labelPerPage ? 0
                                          : qint64(std::max(0, in.startRow - 1)) * std::max<int>(1, sh.LabelsX)
            + std::max(0, in.startColumn - 1);
    const qint64 pages = (before + labels + perSheet - 1) / perSheet;
    const int n = printWorkers(in.threads, pages, joined->pageCount());
    if (n < 2)
        return;
    m_workers = n;
    m_direct = joined->pageInProgress();
    m_mayAsk = mayAsk(doc);
    m_shared = std::make_unique<Shared>();
    Shared &sh2 = *m_shared;
    if (in.encoder)
        sh2.encoder = in.encoder;
    sh2.layout = joined->partLayout();
    sh2.partPaths.resize(size_t(n));
    sh2.partFailed.resize(size_t(n));
    const DocumentState state = doc.state();
    for (int w = 0; w < n; ++w) {
        auto copy = std::make_unique<LabelDocument>();
        copy->setState(state);
        copy->filePath = doc.filePath;
        sh2.docs.push_back(std::move(copy));
    }
    for (int w = 0; w < n; ++w)
        sh2.threads.emplace_back([&sh2, w] { sh2.run(w); });
}

ParallelPages::~ParallelPages()
{
    if (!m_shared)
        return;
    m_shared->stop();
    for (const QString &p : m_shared->partPaths)
        if (!p.isEmpty())
            QFile::remove(p);
}

void ParallelPages::drawHere(const LabelRenderInput &ri)
{
    // Asked here and now, as the job on one core does.
    LabelRenderInput in = ri;
    in.encoder = m_shared->encoder;
    QString codeFailure;
    bool blockCut = false;
    const QString failure = renderLabel(m_surface, m_doc, in, m_prompts, &codeFailure, &blockCut);
    note(m_shared->untold, in, failure, codeFailure, blockCut);
}

void ParallelPages::add(const LabelRenderInput &ri)
{
    if (m_direct) {
        drawHere(ri);
        return;
    }
    Shared &sh = *m_shared;
    LabelTask t;
    t.in = ri;
    t.in.record = nullptr;
    t.in.encoder = nullptr;
    if (ri.record) {
        // The copies of one record share one copy of it.
        if (!sh.lastRecord || sh.lastPosition != ri.record->position())
            sh.lastRecord = copyRecord(*ri.record);
        sh.lastPosition = ri.record->position();
        t.record = sh.lastRecord;
    }
    t.in.answers = nullptr; // the worker is handed them
    if (m_mayAsk) {
        // The label's walk run here, for its questions in their order, each
        // answer kept as drawing on one core keeps it.
        AskingSurface nothing(m_surface);
        NotingPrompts noting(m_prompts);
        LabelRenderInput asking = ri;
        asking.encoder = &sh.hereEncoder;
        renderLabel(nothing, m_doc, asking, noting);
        t.answers = noting.answers;
    }
    sh.page.push_back(std::move(t));
}

void ParallelPages::endPage()
{
    if (m_direct) {
        m_pages.NewPage();
        m_direct = false;
        return;
    }
    dispatch();
}

void ParallelPages::dispatch()
{
    Shared &sh = *m_shared;
    if (sh.page.empty())
        return;
    sh.collect();
    // Far enough ahead: wait for the workers, keeping the window alive.
    while (sh.handedOut - sh.collected >= kPagesAhead * m_workers) {
        {
            std::unique_lock lock(sh.mutex);
            sh.drawn.wait_for(lock, std::chrono::milliseconds(20),
                              [&sh] { return !sh.results.empty() && sh.results.front().done; });
        }
        sh.collect();
        m_prompts.processEvents();
    }
    {
        std::lock_guard lock(sh.mutex);
        sh.results.emplace_back();
        sh.queue.emplace_back(sh.handedOut++, std::move(sh.page));
    }
    sh.page.clear();
    sh.work.notify_one();
}

void ParallelPages::tellDrawn(const Tell &tell)
{
    if (!m_shared)
        return;
    m_shared->collect();
    const QList<Outcome> untold = std::exchange(m_shared->untold, {});
    for (const Outcome &o : untold)
        tell(o.failure, o.codeFailure, o.cutAt);
}

void ParallelPages::finish(bool discard, const Tell &tell)
{
    if (!m_shared)
        return;
    Shared &sh = *m_shared;
    const bool tailHere = m_keepOpen && !discard && !sh.page.empty();
    std::vector<LabelTask> tail;
    if (tailHere)
        tail = std::move(sh.page);
    else if (!discard)
        dispatch();
    sh.page.clear();
    if (discard) {
        std::lock_guard lock(sh.mutex);
        sh.queue.clear(); // not drawn at all
    }
    sh.stop();
    sh.collect();
    JoinedPages &printer = *m_joined;
    if (!discard) {
        PdfPageList pages;
        std::vector<int> fileOf(sh.partPaths.size(), -1);
        for (size_t w = 0; w < sh.partPaths.size(); ++w) {
            if (!sh.partPaths[w].isEmpty())
                fileOf[w] = pages.addFile(std::exchange(sh.partPaths[w], QString()));
            if (sh.partFailed[w])
                sh.failed = true;
        }
        for (const auto &[part, page] : sh.order)
            if (fileOf[size_t(part)] >= 0)
                pages.addPages(fileOf[size_t(part)], page, 1);
        if (!pages.isEmpty() || pages.fileCount() > 0)
            printer.appendPages(pages);
        if (sh.failed)
            printer.failPages(sh.noRoom);
        // The unfinished last page stays open for the next job.
        AskedAnswers answers;
        for (const LabelTask &t : tail)
            drawLabel(m_surface, m_doc, t, *sh.encoder, answers, sh.untold);
    }
    tellDrawn(tell);
}
