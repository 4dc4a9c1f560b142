// Message boxes, the modal dialog, popup menus and the cursor.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

constexpr WORD welcomeTemplate = 101;
constexpr DWORD errorResourceNameNotFound = 1814;
constexpr DWORD errorInvalidMenuHandle = 1401;

int defaultAnswer(UINT flags) {
    return (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
}

// Where the template put the dialog and its controls, before the procedure ran.
void recordLayoutLocked(DialogRecord& record) {
    State& s = state();
    const Window& dialog = s.windows[record.dialog];
    record.frameAtStart = dialog.rect;
    const POINT origin = clientOriginLocked(record.dialog);
    for (const auto& [handle, child] : s.windows) {
        if (child.parent != record.dialog) continue;
        const RECT& rect = child.rect;
        record.controlsAtStart.push_back({handle, child.className, child.title,
                                          RECT{rect.left + origin.x, rect.top + origin.y,
                                               rect.right + origin.x, rect.bottom + origin.y}});
    }
}

// The dialog window of the template, or null when our module has no such template.
HWND openDialogLocked(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                      LPARAM parameter) {
    State& s = state();
    uintptr_t name = reinterpret_cast<uintptr_t>(templateName);
    int templateId = name <= 0xFFFF ? static_cast<int>(name) : -1;
    bool ours =
        (instance == sim::moduleHandle() || instance == nullptr) && templateId == welcomeTemplate;
    HWND dialog = nullptr;
    if (ours && procedure) {
        Window window;
        window.className = L"#32770";
        window.title = L"Velmora Demo";
        window.style = WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        window.exStyle = WS_EX_TOPMOST;
        window.owner = owner;
        window.processId = ownPid;
        window.threadId = GetCurrentThreadId();
        window.dialogProcedure = procedure;
        dialog = insertWindowLocked(window, true);
        s.dialogStates[dialog] = DialogState{};
        layOutWelcomeDialogLocked(dialog);
    }
    s.dialogs.push_back({instance, templateId, owner, parameter, dialog, {}, {}});
    if (dialog) recordLayoutLocked(s.dialogs.back());
    if (!dialog) SetLastError(errorResourceNameNotFound);
    return dialog;
}

MenuRecord* menuLocked(HMENU menu) {
    State& s = state();
    auto found = s.menuIndex.find(menu);
    if (found == s.menuIndex.end() || s.menus[found->second].destroyed) return nullptr;
    return &s.menus[found->second];
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

// The box is a dialog window of ours while it is up: on top of the z-order,
// topmost for MB_TOPMOST and MB_SYSTEMMODAL.
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    sim::MessageBoxRecord record{owner, textOrEmpty(text), textOrEmpty(caption), flags};
    std::function<int(const sim::MessageBoxRecord&)> responder;
    HWND box = nullptr;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        state().messageBoxes.push_back(record);
        responder = state().messageBoxResponder;
        Window window;
        window.className = L"#32770";
        window.title = untilNul(record.caption);
        window.style = WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        window.exStyle = (flags & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0;
        window.owner = owner;
        window.processId = ownPid;
        window.threadId = GetCurrentThreadId();
        box = insertWindowLocked(window, true);
    }
    int answer = responder ? responder(record) : defaultAnswer(flags);
    std::lock_guard<std::mutex> guard(simMutex());
    destroyWindowLocked(box);
    return answer;
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    HWND dialog = nullptr;
    std::function<void(HWND)> responder;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        dialog = openDialogLocked(instance, templateName, owner, dialogProc, initParam);
        responder = state().dialogResponder;
    }
    if (!dialog) return -1;
    dialogProc(dialog, WM_INITDIALOG, 0, initParam);
    if (responder) responder(dialog);
    INT_PTR result = -1;
    bool stillOpen = false;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        DialogState& ending = state().dialogStates[dialog];
        if (!ending.ended) ending = DialogState{true, -1};
        result = ending.result;
        stillOpen = findWindowLocked(dialog) != nullptr;  // the procedure may have destroyed it
    }
    if (stillOpen) dialogProc(dialog, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> guard(simMutex());
    destroyWindowLocked(dialog);
    return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    auto found = s.dialogStates.find(dialog);
    if (!queryWindowLocked(dialog) || found == s.dialogStates.end()) return FALSE;
    if (!found->second.ended) found->second = DialogState{true, result};
    return TRUE;
}

HMENU WINAPI CreatePopupMenu() {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    HMENU menu = newHandle<HMENU>();
    s.menuIndex[menu] = s.menus.size();
    s.menus.push_back(sim::MenuRecord{});
    return menu;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::lock_guard<std::mutex> guard(simMutex());
    sim::MenuRecord* record = menuLocked(menu);
    if (!record) {
        SetLastError(errorInvalidMenuHandle);
        return FALSE;
    }
    record->items.push_back({flags, id, textOrEmpty(text)});
    return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    std::lock_guard<std::mutex> guard(simMutex());
    sim::MenuRecord* record = menuLocked(menu);
    if (!record) {
        SetLastError(errorInvalidMenuHandle);
        return FALSE;
    }
    record->destroyed = true;
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    sim::MenuRecord shown;
    std::function<UINT_PTR(const sim::MenuRecord&)> responder;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        sim::MenuRecord* record = menuLocked(menu);
        if (!record) {
            SetLastError(errorInvalidMenuHandle);
            return FALSE;
        }
        if (!queryWindowLocked(owner)) return FALSE;
        record->trackFlags = flags;
        record->x = x;
        record->y = y;
        record->owner = owner;
        record->ownerInFront = owner == state().foreground;
        shown = *record;
        responder = state().menuResponder;
    }
    UINT_PTR pick = responder ? responder(shown) : 0;
    if (pick != 0) PostMessageW(owner, WM_COMMAND, pick, 0);
    return TRUE;
}

BOOL WINAPI GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    std::lock_guard<std::mutex> guard(simMutex());
    *point = state().cursor;
    return TRUE;
}

namespace sim {

void answerMessageBoxes(std::function<int(const MessageBoxRecord&)> responder) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().messageBoxResponder = std::move(responder);
}

std::vector<MessageBoxRecord> messageBoxes() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().messageBoxes;
}

void answerDialogs(std::function<void(HWND dialog)> responder) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().dialogResponder = std::move(responder);
}

// The user's click goes to a dialog of ours: this process has then received
// the last input event, and may move the foreground until its next request or
// the user's next input.
INT_PTR sendDialogCommand(HWND dialog, WORD commandId) {
    DLGPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        const Window* found = findWindowLocked(dialog);
        if (!found) return 0;
        procedure = found->dialogProcedure;
        userInputLocked(false);
        state().keyTapSinceRequest = true;
    }
    return procedure ? procedure(dialog, WM_COMMAND, commandId, 0) : 0;
}

std::vector<DialogRecord> dialogs() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().dialogs;
}

bool dialogEnded(HWND dialog) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().dialogStates.find(dialog);
    return found != state().dialogStates.end() && found->second.ended;
}

void answerMenus(std::function<UINT_PTR(const MenuRecord&)> responder) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().menuResponder = std::move(responder);
}

std::vector<MenuRecord> menus() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().menus;
}

void setCursorPos(int x, int y) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().cursor = POINT{x, y};
}

}  // namespace sim
