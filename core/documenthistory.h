// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The undo history of the designer: every user step records the whole document
// before and after it. Labels are small, so whole snapshots are cheap and can
// never miss a field.

#include "labeldocument.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class DocumentHistory : public QObject {
    Q_OBJECT
public:
    explicit DocumentHistory(LabelDocument &doc, QObject *parent = nullptr);

    // One user step. Steps nest: only the outermost records. A step whose document
    // did not change records nothing. A step with a non-empty mergeKey equal to the
    // previous recorded step's key (and nothing undone or breakMerge() since) merges
    // into it: a slider moved on, a burst of typing, a held arrow key.
    void begin(const QString &what, const QString &mergeKey = QString());
    void end();
    void edit(const QString &what, const std::function<void()> &change, const QString &mergeKey = QString());

    // Begins a step and ends it when it goes out of scope.
    class Scope {
    public:
        Scope(DocumentHistory &history, const QString &what, const QString &mergeKey = QString());
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        DocumentHistory &m_history;
    };

    // The next step starts a step of its own, whatever its key.
    void breakMerge();

    // What the open step changes beside the document (the window's file name):
    // handed back through extraRestored when the step is undone or redone. A step
    // with such a change records even when the document stayed the same, and never merges.
    void setStepExtra(const QVariant &before, const QVariant &after);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // What the next undo or redo would take back or do again; empty when nothing.
    QString undoText() const;
    QString redoText() const;
    bool inStep() const { return m_depth > 0; }

    // Ignored while a step is open.
    void undo();
    void redo();

    // A file was opened or the label emptied by the program: a new history.
    void clear();

    // Steps kept; the oldest go first.
    static constexpr int kMaxSteps = 200;

signals:
    void changed();  // canUndo/canRedo may differ
    void restored(); // the document was replaced by undo/redo: views redraw, the designer drops its current element
    // Sent before restored() for a step that had an extra: its value before (undo) or after (redo) the step.
    void extraRestored(const QVariant &value);

private:
    struct Step {
        QString what;
        QString mergeKey;
        DocumentState before, after;
        QVariant extraBefore, extraAfter;
    };

    // Takes the last step of from, restores its state before (undo) or after (redo).
    void replay(QList<Step> &from, QList<Step> &to, bool forward);

    LabelDocument &m_doc;
    QList<Step> m_undo, m_redo;
    int m_depth = 0;
    QString m_what, m_mergeKey;
    DocumentState m_before;
    QVariant m_extraBefore, m_extraAfter;
    bool m_mayMerge = false;
};
