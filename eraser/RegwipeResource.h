// Resource ids of the settings eraser (regwipe.exe / regwipe64.exe).
#pragma once

#define IDD_REGWIPE 104
#define IDC_REGWIPE_TEXT 1001
#define IDS_REGWIPE_TEXT 105
