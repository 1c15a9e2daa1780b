// SPDX-License-Identifier: GPL-2.0-or-later
#include "readbudget.h"

#include "messagetext.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace {
// Set by the outermost ReadBudgetScope on a thread and cleared when that scope ends; a scope
// nested inside finds it set and leaves it alone.
thread_local ReadBudget *t_current = nullptr;

qint64 steadyMs()
{
    using namespace std::chrono;
    // Steady time, so a change of the system clock during a step cannot distort its length.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString seconds(qint64 ms)
{
    // Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2, less than 500 ms gives 0.
    const qint64 s = (ms + 500) / 1000;
    return s == 1 ? QStringLiteral("1 Sekunde") : QStringLiteral("%1 Sekunden").arg(s);
}
} // namespace

ReadBudget::ReadBudget(qint64 ms, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMs)), m_total(ms)
{
}

qint64 ReadBudget::now() const { return m_clock(); }

// m_used grows only when the outermost step ends, so that step's running time is taken off here.
// Negative once overdrawn.
qint64 ReadBudget::leftMs() const { return m_total - m_used - (m_depth > 0 ? now() - m_runningSince : 0); }

// ownMs must be at least 1, as std::clamp needs ordered bounds.
qint64 ReadBudget::limitMs(qint64 ownMs) const { return std::clamp(leftMs(), qint64(1), ownMs); }

ReadBudget::Step::Step(ReadBudget *budget, QString what) : m_budget(budget), m_what(std::move(what))
{
    if (!m_budget)
        return;
    m_start = m_budget->now();
    if (m_budget->m_depth++ == 0)
        m_budget->m_runningSince = m_start;
}

ReadBudget::Step::~Step()
{
    if (!m_budget)
        return;
    const qint64 ms = m_budget->now() - m_start;
    // Only the outermost step is charged, but inner ones are still listed: 400 ms within 900 ms
    // adds 900 to m_used and lists both.
    if (--m_budget->m_depth == 0)
        m_budget->m_used += ms;
    // Steps of the same name add up to one entry.
    for (Spent &s : m_budget->m_steps)
        if (s.what == m_what) {
            s.ms += ms;
            return;
        }
    m_budget->m_steps.append({m_what, ms});
}

QString ReadBudget::overText() const
{
    QList<Spent> steps = m_steps;
    std::stable_sort(steps.begin(), steps.end(), [](const Spent &a, const Spent &b) { return a.ms > b.ms; });
    QStringList named;
    for (const Spent &s : steps.mid(0, 3))
        named.append(QStringLiteral("%1 (%2)").arg(quotedValue(QFileInfo(s.what).fileName()), seconds(s.ms)));
    QString text = QStringLiteral("Das Lesen hat länger gedauert als die %1, die ein Label dafür hat, und wurde "
                                  "abgebrochen.").arg(seconds(m_total));
    if (!named.isEmpty())
        text += QStringLiteral(" Am längsten brauchten: %1.").arg(named.join(QStringLiteral(", ")));
    return text;
}

ReadBudget *ReadBudget::current() { return t_current; }

ReadBudgetScope::ReadBudgetScope(qint64 ms, ReadBudget::Clock clock) : m_own(ms, std::move(clock))
{
    if (!t_current) {
        t_current = &m_own;
        m_installed = true;
    }
}

ReadBudgetScope::~ReadBudgetScope()
{
    if (m_installed)
        t_current = nullptr;
}
