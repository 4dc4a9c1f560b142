#include "hook/key_repeat_bound.h"

#include <algorithm>

std::atomic<DWORD> keyRepeatBoundMs{kShortestRepeatBoundMs};

namespace {

// SPI_GETKEYBOARDDELAY: 0 is about 250 ms, each step about 250 ms more.
DWORD keyboardRepeatDelayMs(int keyboardDelay) {
    return static_cast<DWORD>(std::clamp(keyboardDelay, 0, 3) + 1) * 250;
}

// With FilterKeys on, its RepeatKeys time the repeats: the first after
// iDelayMSec, the next ones iRepeatMSec apart (each at most 20 s). With
// BounceKeys on instead both are 0 and the keyboard repeats as it would.
DWORD longestRepeatGapMs(int keyboardDelay, const FILTERKEYS& filterKeys) {
    const DWORD keyboard = keyboardRepeatDelayMs(keyboardDelay);
    if ((filterKeys.dwFlags & FKF_FILTERKEYSON) == 0) return keyboard;
    const DWORD filtered = std::max(filterKeys.iDelayMSec, filterKeys.iRepeatMSec);
    return filtered != 0 ? filtered : keyboard;
}

}  // namespace

DWORD keyRepeatBoundFor(int keyboardDelay, const FILTERKEYS& filterKeys) {
    const DWORD longest = longestRepeatGapMs(keyboardDelay, filterKeys);
    return std::max(kShortestRepeatBoundMs, longest + kRepeatBoundMarginMs);
}

// A setting that cannot be read counts as the keyboard's default (delay 1)
// and FilterKeys off.
void readKeyRepeatBound() {
    int keyboardDelay = 1;
    if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &keyboardDelay, 0)) keyboardDelay = 1;
    FILTERKEYS filterKeys{};
    filterKeys.cbSize = sizeof filterKeys;
    if (!SystemParametersInfoW(SPI_GETFILTERKEYS, sizeof filterKeys, &filterKeys, 0)) {
        filterKeys.dwFlags = 0;
    }
    keyRepeatBoundMs.store(keyRepeatBoundFor(keyboardDelay, filterKeys), std::memory_order_relaxed);
}

// wParam is the SPI_SET... action that changed a setting; a program that
// broadcasts the message itself sends 0, and then any setting may have
// changed.
void noticeKeyboardSettingChange(UINT message, WPARAM wParam) {
    if (message != WM_SETTINGCHANGE) return;
    if (wParam == SPI_SETKEYBOARDDELAY || wParam == SPI_SETFILTERKEYS || wParam == 0) {
        readKeyRepeatBound();
    }
}
