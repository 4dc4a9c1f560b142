// The keyboard's system settings: read with SystemParametersInfoW, changed by
// the user, and the WM_SETTINGCHANGE that tells the top-level windows.
#include "platform/host/sim_state.h"

using namespace sim::detail;

// A reader of FILTERKEYS names the size of the record it has; any other size
// is refused, as is an action the simulation does not model.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, void* pvParam, UINT) {
    std::lock_guard<std::mutex> guard(simMutex());
    const State& s = state();
    if (action == SPI_GETKEYBOARDDELAY && pvParam != nullptr) {
        *static_cast<int*>(pvParam) = s.keyboardDelay;
        return TRUE;
    }
    if (action == SPI_GETFILTERKEYS && pvParam != nullptr) {
        auto* filterKeys = static_cast<FILTERKEYS*>(pvParam);
        if (filterKeys->cbSize == sizeof(FILTERKEYS)) {
            *filterKeys = s.filterKeys;
            filterKeys->cbSize = sizeof(FILTERKEYS);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace sim {

void setKeyboardDelay(int delay) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().keyboardDelay = delay;
    broadcastLocked(WM_SETTINGCHANGE, SPI_SETKEYBOARDDELAY, 0);
}

void setFilterKeys(const FILTERKEYS& filterKeys) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().filterKeys = filterKeys;
    state().filterKeys.cbSize = sizeof(FILTERKEYS);
    broadcastLocked(WM_SETTINGCHANGE, SPI_SETFILTERKEYS, 0);
}

}  // namespace sim
