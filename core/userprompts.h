// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What core and print code may ask of the user. The GUI implements it with Qt
// dialogs; tests and lbltool use RecordingPrompts.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class MsgIcon { None, Stop, Exclamation, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal message box; text may hold CR LF line breaks.
    virtual MsgAnswer message(const QString &title, const QString &text, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &preset) = 0;
    virtual void setWaitCursor(bool on) { (void)on; }
    // Lets pending window events run (where a cancel click is seen).
    virtual void processEvents() {}
};

// A progress window behind a small interface (load progress, print progress).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void start(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setStatus(const QString &text) { (void)text; }
    virtual void finish() = 0;
    virtual bool cancelRequested() const { return false; }
};

// Records every message and answers from a script; for tests and the command line.
class RecordingPrompts : public UserPrompts {
public:
    struct Message {
        QString title, text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    struct Input {
        QString prompt, title, preset;
    };

    QList<Message> messages;
    QList<Input> inputs;
    QList<MsgAnswer> answers;                    // consumed in order; then defaultAnswer
    std::optional<MsgAnswer> defaultAnswer;      // unset: Ok / Yes as pressing Enter would
    QList<std::optional<QString>> inputAnswers;  // consumed in order
    std::optional<QString> fixedInputAnswer;     // after the list: this, else the preset
    bool echoToStderr = false;

    MsgAnswer message(const QString &title, const QString &text, MsgIcon icon,
                      MsgButtons buttons) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &preset) override;

    static QString iconName(MsgIcon icon);
};

// Does nothing; for callers that show no progress.
class NullProgress : public ProgressSink {
public:
    void start(int) override {}
    void setValue(int) override {}
    void finish() override {}
};

// Remembers the calls, for tests.
class RecordingProgress : public ProgressSink {
public:
    int maximum = 0, value = 0, starts = 0, finishes = 0;
    bool visible = false;
    bool cancel = false;
    QStringList statuses;
    void start(int max) override { maximum = max; value = 0; ++starts; visible = true; }
    void setValue(int v) override { value = v; }
    void setStatus(const QString &t) override { statuses.append(t); }
    void finish() override { ++finishes; visible = false; }
    bool cancelRequested() const override { return cancel; }
};
