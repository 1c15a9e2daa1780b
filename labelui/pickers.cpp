// SPDX-License-Identifier: GPL-2.0-or-later
#include "pickers.h"

#include "fontstart.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

// Turns file, colour and font requests into Qt dialogs, run modally over m_parent, and hands back
// the choice. Both file choosers set their mode first and then share prepare(), which applies the
// filters, suffix and preset name. Cancelling gives an empty result for files and nullopt for
// colours and fonts.
QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Steps through caption and pattern pairs. A last caption without patterns is dropped:
    // "A|*.a|B" yields only A.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // Adds the pattern as written, then in lower and upper case, without duplicates:
            // "*.Lbl;*.txt" becomes "*.Lbl *.lbl *.LBL *.txt *.TXT".
            for (const QString &v : {t, t.toLower(), t.toUpper()})
                if (!v.isEmpty() && !patterns.contains(v))
                    patterns.append(v);
        }
        // The caption stays as written; the patterns follow in Qt's form and
        // are hidden from view (HideNameFilterDetails).
        out.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return out;
}

namespace {

void prepare(QFileDialog &dlg, const FileDialogRequest &req)
{
    dlg.setNameFilters(qtNameFilters(req.filter));
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setOption(QFileDialog::ReadOnly, false);
    // Files written elsewhere may carry their extension in any letter case; only
    // Qt's own dialog matches the filter regardless of case.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Clears this one flag and keeps the dialog's other filter flags.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    if (!req.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(req.defaultSuffix);
    if (!req.presetName.isEmpty())
        dlg.selectFile(req.presetName);
}

} // namespace

QString QtPickers::chooseFile(const FileDialogRequest &req)
{
    QFileDialog dlg(m_parent, req.title, req.folder);
    dlg.setObjectName(req.save ? QStringLiteral("dlgSave") : QStringLiteral("dlgOpen"));
    if (req.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative one, hence the inversion.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.confirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    prepare(dlg, req);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, where indexing would be out of bounds.
    return dlg.selectedFiles().value(0);
}

QStringList QtPickers::chooseFiles(const FileDialogRequest &req)
{
    QFileDialog dlg(m_parent, req.title, req.folder);
    dlg.setObjectName(QStringLiteral("dlgFiles"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    prepare(dlg, req);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

std::optional<QColor> QtPickers::chooseColor(const QColor &initial, const QString &title)
{
    QColorDialog dlg(initial, m_parent);
    dlg.setObjectName(QStringLiteral("dlgColor"));
    dlg.setWindowTitle(title);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.selectedColor();
}

std::optional<QFont> QtPickers::chooseFont(const QFont &initial, const QString &title,
                                           bool scalableOnly)
{
    QFontDialog dlg(m_parent);
    dlg.setObjectName(QStringLiteral("dlgFont"));
    dlg.setWindowTitle(title);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (scalableOnly)
        options |= QFontDialog::ScalableFonts;
    // setOptions() replaces the whole set, so the flags are gathered first.
    dlg.setOptions(options);
    // The dialog may open with a font other than initial. Both are passed on with the selection,
    // so fontDialogAnswer() can compare it with what the dialog started from.
    const QFont start = fontDialogStart(initial);
    dlg.setCurrentFont(start);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return fontDialogAnswer(dlg.selectedFont(), initial, start);
}
