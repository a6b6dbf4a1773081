// The plug-in file path and the text of a plug-in's settings item in the
// tray menu.
#pragma once

#include <cstddef>

// folder + file name into `out`; 0 (and `out` empty) when the whole path does
// not fit: a cut path would load some other file.
int JoinPluginPath(const char* folder, const char* fileName, char* out, size_t size);

// "設定[ <file title> ] (&<first letter upper-cased>)" for the plug-in at
// `path`; 0 (and `out` empty) when the path has no file title or the text
// does not fit.
int ComposePluginItemText(const char* path, char* out, size_t size);
