// Identifiers of the configuration dialog, shared by its template, its code and the tool's portable decisions
// (plain numbers, no window headers).
#pragma once

#define IDD_CONFIGURATION 2003

#define IDC_DONE 1048
#define IDC_FRAME_CLASS 1040
#define IDC_FRAME_CLASS_LABEL 1087
#define IDC_FRAME_DESCRIPTION_LABEL 1100
#define IDC_FREQUENCY 1003
#define IDC_PLAY_TIME 1004
#define IDC_PLAY_SELDOM 1059
#define IDC_PLAY_OFTEN 1060
#define IDC_SHORT_PLAYTIME 1061
#define IDC_LONG_PLAYTIME 1062
#define IDC_EMAIL 1080
#define IDC_PICTURE_NOTICE 1088
#define IDC_NEW_PICTURE_FRAME 1089
#define IDC_DELETE_PICTURE_FRAME 1090
#define IDC_NEW_PICTURE 1091
#define IDC_DELETE_PICTURE 1092
#define IDC_RESET_PICTURE 1094
#define IDC_PREVIEW_HOST 1099
#define IDC_FRAME_DESCRIPTION 1101
#define IDC_PICTURE_DESCRIPTION_LABEL 1102
#define IDC_PICTURE_DESCRIPTION 1027
#define IDC_FRAME_COUNTER 1115
#define IDC_PICTURE_COUNTER 1116
#define IDC_HOME_PAGE 1117
#define IDC_HELP_LINE 1118
// The labels of the six colour buttons are IDC_COLOR_LABEL_FIRST + 0 ... + 5.
#define IDC_COLOR_LABEL_FIRST 1081
