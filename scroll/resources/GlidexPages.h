#pragma once
// Dialog templates, control ids and strings of the scroll plug-in's settings pages and
// profile dialogs. Shared by the resource script and the code.

// Templates.
#define IDD_WHEEL_BOOSTER 109
#define IDD_APP_CLASS 112
#define IDD_SWITCH 110
#define IDD_COMPOSE 113
#define IDD_PROFILE 115
#define IDD_HANDS_FREE 116
#define IDD_OPTION 117
#define IDD_BOOMERANG 129

// Strings.
#define IDS_TRIGGER_NAMES 111 // the trigger names, comma-separated, in trigger-id order
#define IDS_RECORD_NAME 116   // put before the name of the record a page edits
#define IDS_CONFIRM 117       // caption of the deletion question
#define IDS_DELETE_ASK 118    // the deletion question

// Context menu of the entry list: one untitled popup.
#define IDM_APP_CLASS 127
#define IDM_AC_RENAME 40006
#define IDM_AC_SHORTEN 40007
#define IDM_AC_DELETE 40008

// Application and class page.
#define IDC_AC_SEARCH 1024
#define IDC_AC_TABS 1023
#define IDC_AC_LIST 1026
#define IDC_AC_CHOOSE 1021
#define IDC_AC_COMPOSE 1030
#define IDC_AC_DELETE 1067

// Wheel booster page.
#define IDC_WB_NAME 1044
#define IDC_WB_USERS 1089
#define IDC_WB_LEVEL_GROUP 1017
#define IDC_WB_LEVEL 1001
#define IDC_WB_TIME_GROUP 1018
#define IDC_WB_INTERVAL 1002
#define IDC_WB_REGRIP 1003
#define IDC_WB_COUNT 1004
#define IDC_WB_INTERVAL_UD 1005
#define IDC_WB_REGRIP_UD 1006
#define IDC_WB_COUNT_UD 1007
#define IDC_WB_VMIN 1008
#define IDC_WB_VMAX 1009
#define IDC_WB_VMIN_UD 1010
#define IDC_WB_VMAX_UD 1011
#define IDC_WB_HMIN 1012
#define IDC_WB_HMIN_UD 1014
#define IDC_WB_HMAX 1015
#define IDC_WB_HMAX_UD 1016
#define IDC_WB_DETAIL 1013

// Switch page.
#define IDC_SW_NAME 1043
#define IDC_SW_USERS 1090
#define IDC_SW_H_SHIFT 1069
#define IDC_SW_H_CTRL 1070
#define IDC_SW_H_NONE 1073
#define IDC_SW_F_SHIFT 1071
#define IDC_SW_F_CTRL 1072
#define IDC_SW_F_NONE 1074
#define IDC_SW_STOP 1018
#define IDC_SW_STOP_RIGHT 1078
#define IDC_SW_STOP_MIDDLE 1083
#define IDC_SW_STOP_X1 1082
#define IDC_SW_STOP_X2 1084

// Hands-free page.
#define IDC_HF_NAME 1045
#define IDC_HF_USERS 1091
#define IDC_HF_START 1046
#define IDC_HF_START_UD 1047
#define IDC_HF_SLOWEST 1048
#define IDC_HF_SLOWEST_UD 1049
#define IDC_HF_FASTEST 1054
#define IDC_HF_FASTEST_UD 1055
#define IDC_HF_FACTOR 1058
#define IDC_HF_FACTOR_UD 1059
#define IDC_HF_STEP 1060
#define IDC_HF_STEP_UD 1061
#define IDC_HF_OPT_OUTSIDE 1041
#define IDC_HF_OPT_ACTIVE 1044
#define IDC_HF_OPT_REVERSE 1056
#define IDC_HF_OPT_BACKROLL 1057

// Option page.
#define IDC_OP_NAME 1051
#define IDC_OP_USERS 1088
#define IDC_OP_POSITION 1063
#define IDC_OP_LINE 1060
#define IDC_OP_SCROLL 1061
#define IDC_OP_WHEEL 1062
#define IDC_OP_SEND 1049
#define IDC_OP_POST 1050
#define IDC_OP_INFO 1053
#define IDC_OP_SELF 1064
#define IDC_OP_PARENT 1058
#define IDC_OP_TOP 1059
#define IDC_OP_REFIND 1068
#define IDC_OP_NOPROBE 1069

// Boomerang page.
#define IDC_BM_NAME 1079
#define IDC_BM_USERS 1092
#define IDC_BM_SHOW 1080
#define IDC_BM_ALWAYS 1081
#define IDC_BM_TOTAL 1058
#define IDC_BM_RECOG 1052
#define IDC_BM_RECOG_UD 1050
#define IDC_BM_CLOCK 1056
#define IDC_BM_CLOCK_UD 1057
#define IDC_BM_FADE 1060
#define IDC_BM_FADE_UD 1061
#define IDC_BM_OPACITY 1062
#define IDC_BM_OPACITY_UD 1063

// Profile dialog.
#define IDC_PD_PROFILES 1032
#define IDC_PD_DELETE 1065
#define IDC_PD_ENTRY 1033

// Composition dialog: combo and delete button of each category, in category order.
#define IDC_CD_PROFILE 1034
#define IDC_CD_BOOSTER 1031
#define IDC_CD_SWITCH 1028
#define IDC_CD_HANDS_FREE 1029
#define IDC_CD_OPTION 1030
#define IDC_CD_BOOMERANG 1032
#define IDC_CD_DELETE_FIRST 1035 // 1035-1039
