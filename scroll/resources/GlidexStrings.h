#pragma once
// String-table entries of the scroll plug-in.

// Shown when a profile file that failed its checks was replaced by a new one.
#define IDS_PROFILE_RESET 113
// Shown when no profile file existed and a new one was written.
#define IDS_PROFILE_CREATED 114
// Caption of the plug-in's own boxes.
#define IDS_CAPTION 122
// Tails of the import and export confirmations: the chosen path comes first.
#define IDS_IMPORT_CONFIRM 124
#define IDS_EXPORT_CONFIRM 125
// Import is refused while the settings sheet is open.
#define IDS_CLOSE_SHEET_FIRST 126
// Tails of the transfer's error boxes, each after the quoted path it names.
#define IDS_IMPORT_INVALID 140
#define IDS_IMPORT_NOT_COPIED 141
#define IDS_EXPORT_NOT_COPIED 142
