#pragma once

// The button plug-in's string table.
#define IDS_SETTINGS_MISSING 104
#define IDS_SETTINGS_CAPTION 105
