#pragma once

#include "platform/win32.h"

// Widens every static text of the dialog that its own font draws wider than
// the control, about the control's centre, and grows the dialog about its
// centre first when its client area cannot hold them. Where every text fits
// its control, nothing moves.
void fitStaticTexts(HWND dialog);
