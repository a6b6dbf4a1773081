// Resource ids of the host program. Shared by the resource script and the C++
// code, so only preprocessor definitions live here.
#pragma once

#define IDD_VELTR_ABOUTBOX 103       // about dialog template
#define IDM_VELTR_ABOUT 104          // command: about box
#define IDM_VELTR_EXIT 105           // command: exit
#define IDS_VELTR_TITLE 105          // string: window title
#define IDI_VELTR 107                // program icon
#define IDI_VELTR_SMALL 108          // small icon, also the tray icon
#define IDS_VELTR_CLASS 109          // string: window class name
#define IDC_VELTR 109                // main window's class menu and accelerators
#define IDR_VELTR_TRAYMENU 129       // tray menu, its popup at position 0
#define IDC_VELTR_ABOUT_VERSION 1000 // about box line with title and version

// Tray commands of the plug-ins: the i-th started plug-in's settings item is
// IDM_VELTR_PLUGIN_FIRST + i.
#define IDM_VELTR_PLUGIN_FIRST 32773
#define IDM_VELTR_EXPORT 32791
#define IDM_VELTR_IMPORT 32792

// The Windows-key hotkey that opens the tray menu.
#define VELTR_HOTKEY_ID 555
