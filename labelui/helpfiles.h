// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the help pages are found.

#include <QString>

// The help page's full path: in the installed data folder, else in
// "../share/vellora/help" beside the program's folder (a moved installation,
// and the build tree, which copies the pages there). Empty when neither has it.
QString helpFilePath(const QString &page);

// Whether the desktop has a program for web pages: xdg-open starts and
// succeeds all the same without one, and the page never shows.
bool desktopShowsHtml();
