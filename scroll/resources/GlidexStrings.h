#pragma once
// String-table entries of the scroll plug-in.

// Shown when a profile file that failed its checks was replaced by a new one.
#define IDS_PROFILE_RESET 113
// Shown when no profile file existed and a new one was written.
#define IDS_PROFILE_CREATED 114
