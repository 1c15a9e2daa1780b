// SPDX-License-Identifier: GPL-2.0-or-later
#include "documenthistory.h"

DocumentHistory::DocumentHistory(LabelDocument &doc, QObject *parent) : QObject(parent), m_doc(doc) {}

void DocumentHistory::begin(const QString &what, const QString &mergeKey)
{
    if (m_depth++ > 0)
        return;
    m_what = what;
    m_mergeKey = mergeKey;
    m_before = m_doc.state();
}

void DocumentHistory::end()
{
    if (m_depth <= 0 || --m_depth > 0)
        return;
    DocumentState after = m_doc.state();
    if (after == m_before)
        return;
    m_redo.clear();
    const bool merge = m_mayMerge && !m_mergeKey.isEmpty() && !m_undo.isEmpty() && m_undo.last().mergeKey == m_mergeKey;
    m_mayMerge = true;
    if (merge) {
        Step &last = m_undo.last();
        last.after = std::move(after);
        // A slider moved back to where it started leaves no step behind, and the
        // step before it is no longer one to merge into.
        if (last.after == last.before) {
            m_undo.removeLast();
            m_mayMerge = false;
        }
    } else {
        m_undo.append(Step{m_what, m_mergeKey, std::move(m_before), std::move(after)});
        if (m_undo.size() > kMaxSteps)
            m_undo.removeFirst();
    }
    m_before = DocumentState{};
    emit changed();
}

void DocumentHistory::edit(const QString &what, const std::function<void()> &change, const QString &mergeKey)
{
    Scope step(*this, what, mergeKey);
    change();
}

DocumentHistory::Scope::Scope(DocumentHistory &history, const QString &what, const QString &mergeKey)
    : m_history(history)
{
    m_history.begin(what, mergeKey);
}

DocumentHistory::Scope::~Scope() { m_history.end(); }

void DocumentHistory::breakMerge() { m_mayMerge = false; }

QString DocumentHistory::undoText() const { return m_undo.isEmpty() ? QString() : m_undo.last().what; }
QString DocumentHistory::redoText() const { return m_redo.isEmpty() ? QString() : m_redo.last().what; }

void DocumentHistory::undo() { replay(m_undo, m_redo, false); }
void DocumentHistory::redo() { replay(m_redo, m_undo, true); }

void DocumentHistory::replay(QList<Step> &from, QList<Step> &to, bool forward)
{
    if (m_depth > 0 || from.isEmpty())
        return;
    Step step = from.takeLast();
    m_mayMerge = false;
    m_doc.setState(forward ? step.after : step.before);
    to.append(std::move(step));
    emit restored();
    emit changed();
}

void DocumentHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_mayMerge = false;
    // A step still open goes on from the new document.
    if (m_depth > 0)
        m_before = m_doc.state();
    emit changed();
}
