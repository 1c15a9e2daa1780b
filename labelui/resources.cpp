// SPDX-License-Identifier: GPL-2.0-or-later
#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void registerLabelUi() { Q_INIT_RESOURCE(labelui); }

void initLabelUiResources()
{
    static const bool done = (registerLabelUi(), true);
    (void)done;
}
