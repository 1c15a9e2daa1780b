// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture file dialog of new pictures, the picture panel and the
// background picture.

#include <QString>

#include "labelpicture.h"

class EditState;
class Pickers;
class UserPrompts;

// The dialog's filter: the classic picture formats first, then the other
// formats the picture reader loads.
QString pictureFileFilter();

// Asks for a picture file starting in the picture folder; on a choice the
// folder follows it. The full path, or empty when cancelled.
QString PickPictureFile(Pickers &pickers, EditState &state);

// Whether a file's name ends as a picture the reader loads (dropped files).
bool isPictureFileName(const QString &path);

// Loads a chosen picture file; one that does not load is said in a message
// box and gives a null picture.
LabelPicture loadPictureOrSay(UserPrompts &prompts, const QString &path);
