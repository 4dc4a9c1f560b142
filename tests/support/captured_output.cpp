#include "support/captured_output.h"

#include "base/system_dll.h"
#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "platform/host/simulated_desktop.h"

CapturedOutput::CapturedOutput()
    : oldOut_(std::cout.rdbuf(out_.rdbuf())), oldErr_(std::cerr.rdbuf(err_.rdbuf())) {}

CapturedOutput::~CapturedOutput() {
    std::cout.rdbuf(oldOut_);
    std::cerr.rdbuf(oldErr_);
}

void CapturedOutput::clear() {
    out_.str("");
    err_.str("");
}

void resetSwitchSignals() {
    switchSignals.pressCount = 0;
    switchSignals.altHeld = 0;
    switchSignals.switchPending = 0;
    switchSignals.demoOrderRequested = 0;
    switchSignals.switchDeadline = sim::now();
    resetKeyboardHookState();
    forgetSystemFunctions();
}
