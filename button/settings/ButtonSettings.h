#pragma once

#include "button/settings/CCmdParser.h"

#include <cstdint>

// Where the button plug-in keeps its settings text and where its default copy
// ships, both named after the plug-in file's title (knobix64.txt for
// knobix64.dll).

// <application data>\Vorlanthe\Tapwarden\<title>.txt into `out` (MAX_PATH
// bytes); 1, or 0 with `out` empty.
int BuildSettingsPath(const char* pluginPath, char* out);
// <plug-in folder>\PRT\<title>.txt into `out` (MAX_PATH bytes); 1, or 0.
int BuildDefaultPath(const char* pluginPath, char* out);

// Loads the settings text into the lists. When the file cannot be opened and
// `mayCopyDefault` is set (the plug-in's start), the settings folder is
// created and the default copy placed there, never over an existing file,
// and read. Without it (a reload) a file that cannot be opened leaves the
// lists as they were. When `foregroundName` names a program whose APP entry
// exists, its groups are selected in the ACTION, KEYEVENT, LAUNCH and
// WHEELKEY lists. 1 on success with the hotkey in `hotkey` (0 when the file
// names none); 0 when nothing could be read.
int LoadSettings(const CmdListSet& lists, const char* settingsPath, const char* pluginPath,
                 int32_t* hotkey, int mayCopyDefault, const char* foregroundName);
