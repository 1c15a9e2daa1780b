// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How long the slow readers of one label or one print job may take together:
// pictures and metafiles, database readers in a child process. Each reader
// keeps its own limit too, but takes no more than what is left here, so a label
// of many slow files ends within one budget instead of one per file. Only the
// time inside the readers counts, not a question waiting for the user.

#include <QList>
#include <QString>

#include <functional>

class ReadBudget {
public:
    static constexpr qint64 kDefaultMs = 60'000;
    using Clock = std::function<qint64()>; // milliseconds; tests give their own
    explicit ReadBudget(qint64 ms = kDefaultMs, Clock clock = {});

    qint64 totalMs() const { return m_total; }
    qint64 leftMs() const;
    bool spent() const { return leftMs() <= 0; }
    // A reader's own limit, cut to what is left (at least 1 ms, so it stops at once).
    qint64 limitMs(qint64 ownMs) const;

    // Measures one step under a name the message can give (a file's name). A step
    // within another (a metafile read while the database opens) is paid once.
    class Step {
    public:
        Step(ReadBudget *budget, QString what);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        ReadBudget *m_budget;
        QString m_what;
        qint64 m_start = 0;
    };

    // The German sentence once spent: the budget and the steps that took longest.
    QString overText() const;

    // The budget in force on this thread; null outside any.
    static ReadBudget *current();

private:
    qint64 now() const;
    Clock m_clock;
    qint64 m_total;
    qint64 m_used = 0;         // by steps that have ended
    qint64 m_runningSince = 0; // start of the outermost step running
    int m_depth = 0;
    struct Spent {
        QString what;
        qint64 ms;
    };
    QList<Spent> m_steps;
};

// Puts a budget in force on this thread for its lifetime, unless one is
// already: a label read within a print job spends the job's budget.
class ReadBudgetScope {
public:
    explicit ReadBudgetScope(qint64 ms = ReadBudget::kDefaultMs, ReadBudget::Clock clock = {});
    ~ReadBudgetScope();
    ReadBudgetScope(const ReadBudgetScope &) = delete;
    ReadBudgetScope &operator=(const ReadBudgetScope &) = delete;
    ReadBudget &budget() { return *ReadBudget::current(); }

private:
    ReadBudget m_own;
    bool m_installed = false;
};
