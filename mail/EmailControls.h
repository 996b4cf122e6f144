// Identifiers of the email dialog, shared by its template and its code.
#pragma once

#define IDD_EMAIL 171
#define IDC_SENDER_NAME 1111
#define IDC_SENDER_EMAIL 1112
#define IDC_RECIPIENT_NAME_1 1113
#define IDC_RECIPIENT_EMAIL_1 1114
#define IDC_RECIPIENT_NAME_2 1115
#define IDC_RECIPIENT_EMAIL_2 1116
#define IDC_RECIPIENT_NAME_3 1117
#define IDC_RECIPIENT_EMAIL_3 1118
