// SPDX-License-Identifier: GPL-2.0-or-later
#include "documenthistory.h"

DocumentHistory::DocumentHistory(LabelDocument &doc, QObject *parent) : QObject(parent), m_doc(doc) {}

void DocumentHistory::begin(const QString &what, const QString &mergeKey)
{
    // Inner steps only raise the depth: their names and merge keys are dropped, and the snapshot
    // stays the one from before the outermost step.
    if (m_depth++ > 0)
        return;
    m_what = what;
    m_mergeKey = mergeKey;
    m_before = m_doc.state();
    m_extraBefore = m_extraAfter = QVariant();
}

void DocumentHistory::end()
{
    // An end() without a begin() is ignored, so the depth never becomes negative.
    if (m_depth <= 0 || --m_depth > 0)
        return;
    DocumentState after = m_doc.state();
    const bool extra = m_extraBefore.isValid() || m_extraAfter.isValid();
    // Nothing changed, so the redo list and the chance to merge stay as they were.
    if (after == m_before && (!extra || m_extraBefore == m_extraAfter))
        return;
    m_redo.clear();
    const bool merge = !extra && m_mayMerge && !m_mergeKey.isEmpty() && !m_undo.isEmpty()
        && m_undo.last().mergeKey == m_mergeKey;
    m_mayMerge = true;
    if (merge) {
        Step &last = m_undo.last();
        // Only the after state moves on. The merged step keeps its first before state, so one undo
        // takes back the whole burst.
        last.after = std::move(after);
        // A slider moved back to where it started leaves no step behind, and the
        // step before it is no longer one to merge into.
        if (last.after == last.before) {
            m_undo.removeLast();
            m_mayMerge = false;
        }
    } else {
        m_undo.append(Step{m_what, extra ? QString() : m_mergeKey, std::move(m_before), std::move(after),
                           m_extraBefore, m_extraAfter});
        if (extra)
            m_mayMerge = false;
        // With 200 steps kept, the 201st pushes out the oldest.
        if (m_undo.size() > kMaxSteps)
            m_undo.removeFirst();
    }
    m_before = DocumentState{};
    m_extraBefore = m_extraAfter = QVariant();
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

// Runs on an early return or an exception too, so the depth stays balanced.
DocumentHistory::Scope::~Scope() { m_history.end(); }

void DocumentHistory::breakMerge() { m_mayMerge = false; }

void DocumentHistory::setStepExtra(const QVariant &before, const QVariant &after)
{
    // Outside a step the values are dropped; begin() clears them anyway.
    if (m_depth <= 0)
        return;
    m_extraBefore = before;
    m_extraAfter = after;
}

QString DocumentHistory::undoText() const { return m_undo.isEmpty() ? QString() : m_undo.last().what; }
QString DocumentHistory::redoText() const { return m_redo.isEmpty() ? QString() : m_redo.last().what; }

void DocumentHistory::undo() { replay(m_undo, m_redo, false); }
void DocumentHistory::redo() { replay(m_redo, m_undo, true); }

void DocumentHistory::replay(QList<Step> &from, QList<Step> &to, bool forward)
{
    // Replacing the document inside an open step would mix the replay into the change that step
    // records.
    if (m_depth > 0 || from.isEmpty())
        return;
    Step step = from.takeLast();
    // The next edit starts from a restored state and must not be merged into an older step.
    m_mayMerge = false;
    m_doc.setState(forward ? step.after : step.before);
    // Copied out because the step is moved to the other list before the signals go out; listeners
    // then see canUndo() and canRedo() already up to date.
    const QVariant extra = forward ? step.extraAfter : step.extraBefore;
    const bool hasExtra = step.extraBefore.isValid() || step.extraAfter.isValid();
    to.append(std::move(step));
    if (hasExtra)
        emit extraRestored(extra);
    emit restored();
    emit changed();
}

void DocumentHistory::clear()
{
    // The snapshots on both lists belong to the old document and could not be replayed on the new
    // one.
    m_undo.clear();
    m_redo.clear();
    m_mayMerge = false;
    // A step still open goes on from the new document.
    if (m_depth > 0)
        m_before = m_doc.state();
    emit changed();
}
