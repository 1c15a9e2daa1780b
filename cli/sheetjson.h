// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JSON forms lbltool's commands share.

#include "labeldocument.h"

#include <QJsonObject>
#include <QJsonValue>

// The float's shortest round-trip decimal, carried as the double of that decimal,
// so the JSON shows 70.5 or 0.1 rather than the float's binary tail.
QJsonValue jsonNumber(float f);

// A sheet with the names of its fields (dump's "sheet").
QJsonObject sheetJson(const SheetFormat &s);
