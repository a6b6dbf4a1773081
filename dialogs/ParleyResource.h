// Resource ids of the dialogs library (parley.dll / parley64.dll). Callers
// that drive the dialogs (tests, the eraser) use the control ids too.
#pragma once

// Dialog templates.
#define IDD_PARLEY_NAME 101
#define IDD_PARLEY_SEARCH 102
#define IDD_PARLEY_UNREG 103
#define IDD_PARLEY_CLSNAME 116

// The search dialog's icon and the cursor shown while dragging it.
#define IDI_PARLEY_SEARCH 102
#define IDC_PARLEY_DRAG 105

// Controls.
#define IDC_PARLEY_NAME_EDIT 1001
#define IDC_PARLEY_SEARCH_TEXT 1002
#define IDC_PARLEY_SEARCH_ICON 1003
#define IDC_PARLEY_UNREG_TEXT 1007
#define IDC_PARLEY_CLSNAME_EDIT 100

// Strings.
#define IDS_PARLEY_NAME_TITLE 104
#define IDS_PARLEY_MODULE 105
#define IDS_PARLEY_PATH 106
#define IDS_PARLEY_CLASS 107
#define IDS_PARLEY_UNREG_HOWTO 108
#define IDS_PARLEY_UNREG_CAPTION 109
#define IDS_PARLEY_UNREG_ASK 110
#define IDS_PARLEY_UNREG_DONE 111
#define IDS_PARLEY_UNREG_NOTHING 112
#define IDS_PARLEY_UNREG_FAILED 113
#define IDS_PARLEY_UNREG_RUNNING 114
#define IDS_PARLEY_UNREG_FINISHED 115
