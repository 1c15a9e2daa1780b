// SPDX-License-Identifier: GPL-2.0-or-later
#include "userprompts.h"

#include <cstdio>

// Stands in for a user without showing a window: a request is first recorded, then answered from
// its script queue, then from the fixed answer, and last from a default. Queue entries are used up
// in order, so a test must queue them in the order of the expected prompts.
QString RecordingPrompts::iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Stop: return QStringLiteral("stop");
    case MsgIcon::Exclamation: return QStringLiteral("exclamation");
    case MsgIcon::Information: return QStringLiteral("information");
    case MsgIcon::Question: return QStringLiteral("question");
    case MsgIcon::None: break;
    }
    return QStringLiteral("none");
}

MsgAnswer RecordingPrompts::message(const QString &title, const QString &text, MsgIcon icon,
                                    MsgButtons buttons)
{
    messages.append({title, text, icon, buttons});
    if (echoToStderr) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(plain));
    }
    // The queue goes before defaultAnswer, so a script can override single prompts.
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (defaultAnswer)
        return *defaultAnswer;
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    default: return MsgAnswer::Ok;
    }
}

std::optional<QString> RecordingPrompts::input(const QString &prompt, const QString &title,
                                               const QString &preset)
{
    inputs.append({prompt, title, preset});
    // A queued nullopt is returned as it is and plays a cancelled input box.
    if (!inputAnswers.isEmpty())
        return inputAnswers.takeFirst();
    if (fixedInputAnswer)
        return fixedInputAnswer;
    return preset;
}
