// Ids of the resources in qom.rc, shared with the code that loads them.
// Plain defines: the resource compiler reads this file too.
#pragma once

#define QOM_APP_ICON 1
