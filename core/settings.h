// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The per-user settings store (application "VELLORA").

#include "paper.h"
#include "units.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Program-wide settings, read once at start, written by the settings dialog's OK.
struct AppSettings {
    double BorderTop = 6, BorderLeft = 6;
    QString Font = QStringLiteral("Arial");
    int FontSize = 10;
    bool FontBold = false, FontItalic = false;
    int Autosave = 0, Statusbar = 1, Overwrite = 1, Delete = 1;
    bool operator==(const AppSettings &) const = default;
};

// A saved sheet format (section "Fmt_" + name).
struct SavedFormat {
    double BTop = 0, BBottom = 0, BLeft = 0, BRight = 0;
    double LabelsX = 1, LabelsY = 1;
    double DifX = 0, DifY = 0;
    int PaperMode = 0;
    SheetPaper Paper; // kept only off A4, so A4 formats stay as they were
};

class SettingsStore {
public:
    // Where the store lives; tests point it at a temporary folder before first use.
    static void setFolder(const QString &folder);
    static QString filePath();

    // Raw access: section, key and value strings. Names are kept as typed
    // (blanks, "/", "\\" and case included).
    static QString read(const QString &section, const QString &key, const QString &def = {});
    static void write(const QString &section, const QString &key, const QString &value);
    static void removeKey(const QString &section, const QString &key);
    static void removeSection(const QString &section);
    static QList<QPair<QString, QString>> keys(const QString &section);

    // Value forms.
    static QString localeNumber(double v);
    static double readLocaleNumber(const QString &section, const QString &key, double def);
    static int readInt(const QString &section, const QString &key, int def);
    static bool readBool(const QString &section, const QString &key, bool def);
    static QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

    static AppSettings loadAppSettings();
    // Writes the ten Printer and General keys in their order.
    static void saveAppSettings(const AppSettings &s);
    // Only the printer offsets (the batch printer).
    static void loadOffsets(double *borderTop, double *borderLeft);
    // The offsets as the batch printer's fields take them: whole mm, halves to
    // even, within -999 to 999 (a value beyond every integer: 0).
    static void loadWholeOffsets(int *borderTop, int *borderLeft);

    static QStringList formatNames(); // sorted
    static SavedFormat loadFormat(const QString &name);
    static void saveFormat(const QString &name, const SavedFormat &f);
    // Why a name cannot be kept as a format's name in the INI file (it would read
    // back as another key, a comment or a section); empty when it can.
    static QString formatNameProblem(const QString &name);
    static void deleteFormat(const QString &name);
};

