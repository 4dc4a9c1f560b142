// Identifiers shared by the resource script and the code.
#pragma once

#define IDD_WELCOME 101
#define IDI_APP_ICON 103
#define IDC_STATIC (-1)

#define ID_DEMO_ORDER 1
#define ID_EXIT 2
