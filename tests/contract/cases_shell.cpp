// Contract cases about what the product shows and starts: message boxes and
// their style bits, the dialog of its resources, popup menus, the
// notification icon, programs started through the shell, and the shell's
// virtual-desktop manager.
#include "contract/contract.h"

#include <cstdio>
#include <cwchar>

namespace {

constexpr WORD dialogTemplate = 101;  // the welcome dialog of the program's resources
constexpr WORD iconResource = 103;
constexpr WORD missingResource = 999;
constexpr DWORD errorInvalidMenuHandle = 1401;

// A box shown with `flags`, looked at while it is up and answered `answer`.
std::string boxSeen(UINT flags, int answer) {
    const std::wstring caption = L"Contract box";
    std::string looked = "not seen";
    world::answerNextBox(caption, [&](HWND box) {
        looked.clear();
        note(looked, "class", shown(classOf(box)));
        note(looked, "caption", shown(titleOf(box)));
        note(looked, "topmost",
             (static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0);
        return answer;
    });
    int result = MessageBoxW(nullptr, L"A box of the contract cases.", caption.c_str(), flags);
    world::boxAnswered();
    note(looked, "result", result);
    return looked;
}

std::string boxStyleBits() {
    std::string out = "ok: " + boxSeen(MB_OK, IDOK);
    out += " topmost: " + boxSeen(MB_OK | MB_TOPMOST | MB_ICONERROR, IDOK);
    out += " systemModal: " + boxSeen(MB_YESNO | MB_SYSTEMMODAL, IDNO);
    return out;
}

struct DialogSeen {
    LPARAM parameter = 0;
    std::string notes;
    std::string layout;
};
DialogSeen dialogSeen;

// What the welcome dialog measures when it fits its lines: the dialog's
// font, text extents drawn with it, rectangles, and a window made wider.
void noteLayout(std::string& out, HWND dialog) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    note(out, "font", font != nullptr);
    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, font);
    note(out, "selected", previous != nullptr);
    SIZE one{}, two{};
    BOOL measured =
        GetTextExtentPoint32W(dc, L"W", 1, &one) && GetTextExtentPoint32W(dc, L"WW", 2, &two);
    note(out, "extent", measured && one.cx > 0 && one.cy > 0 && two.cx > one.cx);
    SelectObject(dc, previous);
    note(out, "released", ReleaseDC(dialog, dc));
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    note(out, "clientInside",
         client.left == 0 && client.top == 0 && client.right <= window.right - window.left &&
             client.bottom < window.bottom - window.top);
    POINT origin{0, 0};
    MapWindowPoints(dialog, nullptr, &origin, 1);
    note(out, "mapped", origin.x >= window.left && origin.y > window.top);
    int width = window.right - window.left;
    note(out, "resized",
         SetWindowPos(dialog, nullptr, 0, 0, width + 10, window.bottom - window.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    GetWindowRect(dialog, &window);
    note(out, "wider", window.right - window.left == width + 10);
}

INT_PTR CALLBACK contractDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    noteLayout(dialogSeen.layout, dialog);
    dialogSeen.parameter = lParam;
    note(dialogSeen.notes, "class", shown(classOf(dialog)));
    note(dialogSeen.notes, "caption", shown(titleOf(dialog)));
    note(dialogSeen.notes, "end", EndDialog(dialog, 42));
    return TRUE;
}

std::string dialogOfOurResources() {
    dialogSeen = DialogSeen{};
    HINSTANCE module = GetModuleHandleW(nullptr);
    INT_PTR result =
        DialogBoxParamW(module, MAKEINTRESOURCEW(dialogTemplate), nullptr, contractDialogProc, 77);
    std::string out = dialogSeen.notes + " " + dialogSeen.layout;
    note(out, "parameter", static_cast<long long>(dialogSeen.parameter));
    note(out, "result", static_cast<long long>(result));
    note(out, "missing",
         static_cast<long long>(DialogBoxParamW(module, MAKEINTRESOURCEW(missingResource), nullptr,
                                                contractDialogProc, 0)));
    return out;
}

std::string popupMenus() {
    std::string out;
    HMENU menu = CreatePopupMenu();
    note(out, "create", menu != nullptr);
    note(out, "append", AppendMenuW(menu, MF_STRING, 1, L"Contract item"));
    note(out, "destroy", DestroyMenu(menu));
    note(out, "destroyAgain", DestroyMenu(menu));
    note(out, "appendGone", AppendMenuW(menu, MF_STRING, 2, L"Late item"));
    HWND owner = openOwnWindow(L"Contract menu owner", 0, 0, HWND_MESSAGE);
    POINT cursor{};
    note(out, "cursor", GetCursorPos(&cursor));
    SetLastError(0);
    note(out, "trackGone",
         TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr));
    note(out, "trackGone.err", GetLastError() == errorInvalidMenuHandle ? "invalid menu" : "other");
    DestroyWindow(owner);
    return out;
}

NOTIFYICONDATAW iconData(HWND window, HICON icon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_USER + 20;
    data.hIcon = icon;
    wcscpy(data.szTip, L"Contract icon");
    return data;
}

std::string notificationIcon() {
    std::string out;
    HINSTANCE module = GetModuleHandleW(nullptr);
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(iconResource));
    note(out, "icon", icon != nullptr);
    note(out, "missingIcon", LoadIconW(module, MAKEINTRESOURCEW(missingResource)) != nullptr);
    HWND window = openOwnWindow(L"Contract tray owner", 0, 0, HWND_MESSAGE);
    NOTIFYICONDATAW data = iconData(window, icon);
    note(out, "add", Shell_NotifyIconW(NIM_ADD, &data));
    note(out, "addAgain", Shell_NotifyIconW(NIM_ADD, &data));
    wcscpy(data.szTip, L"Contract icon, changed");
    note(out, "modify", Shell_NotifyIconW(NIM_MODIFY, &data));
    note(out, "delete", Shell_NotifyIconW(NIM_DELETE, &data));
    note(out, "deleteAgain", Shell_NotifyIconW(NIM_DELETE, &data));
    note(out, "modifyGone", Shell_NotifyIconW(NIM_MODIFY, &data));
    DestroyWindow(window);
    return out;
}

std::string startingAProgram() {
    world::Startable program = world::startableProgram(L"Contract started");
    std::string out;
    HINSTANCE started = ShellExecuteW(nullptr, L"open", program.file.c_str(),
                                      program.parameters.c_str(), nullptr, SW_SHOWNORMAL);
    note(out, "started", reinterpret_cast<INT_PTR>(started) > 32);
    HWND window = nullptr;
    world::waitUntil([&] {
        window = FindWindowW(nullptr, program.windowTitle.c_str());
        return window != nullptr;
    });
    note(out, "window", window != nullptr);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    note(out, "process", processId != 0 && processId != world::ownProcessId());
    if (processId) world::endProgram(world::Program{processId, {window}});
    note(out, "ended", world::waitUntil([&] { return !IsWindow(window); }));
    HINSTANCE missing = ShellExecuteW(nullptr, L"open", L"C:\\velmora-no-such-program.exe", nullptr,
                                      nullptr, SW_SHOWNORMAL);
    note(out, "missing", static_cast<long long>(reinterpret_cast<INT_PTR>(missing)));
    return out;
}

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(result));
    return text;
}

void noteMembership(std::string& out, const std::string& key, IVirtualDesktopManager* manager,
                    HWND window) {
    BOOL current = FALSE;
    HRESULT asked = manager->IsWindowOnCurrentVirtualDesktop(window, &current);
    note(out, key, hex(asked));
    note(out, key + ".answer", current);
}

std::string virtualDesktopManager() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract desktop"}});
    std::string out;
    note(out, "init", hex(CoInitialize(nullptr)));
    note(out, "initAgain", hex(CoInitialize(nullptr)));
    IVirtualDesktopManager* manager = nullptr;
    HRESULT created =
        CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IVirtualDesktopManager, reinterpret_cast<LPVOID*>(&manager));
    note(out, "manager", hex(created));
    if (SUCCEEDED(created) && manager) {
        noteMembership(out, "onCurrent", manager, program.windows[0]);
        // The program lets go of a manager that stopped answering and makes
        // another: the new one answers as the first did.
        manager->Release();
        manager = nullptr;
        created = CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IVirtualDesktopManager, reinterpret_cast<LPVOID*>(&manager));
        note(out, "again", hex(created));
        if (SUCCEEDED(created) && manager) {
            noteMembership(out, "again.onCurrent", manager, program.windows[0]);
            manager->Release();
        }
    }
    return out;
}

}  // namespace

void addShellCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"a message box is a #32770 window with the caption; MB_TOPMOST and MB_SYSTEMMODAL make it "
         "topmost, and it returns the button pressed",
         boxStyleBits,
         "ok: class='#32770' caption='Contract box' topmost=0 result=1 topmost: class='#32770' "
         "caption='Contract box' topmost=1 result=1 systemModal: class='#32770' "
         "caption='Contract box' topmost=1 result=7",
         "ok: class='#32770' caption='Contract box' topmost=0 result=1 topmost: class='#32770' "
         "caption='Contract box' topmost=0 result=1 systemModal: class='#32770' "
         "caption='Contract box' topmost=1 result=7"});
    cases.push_back(
        {"the dialog of our resources opens with its caption, hands its parameter to "
         "WM_INITDIALOG and returns what EndDialog gave; a missing template gives -1",
         dialogOfOurResources,
         "class='#32770' caption='Velmora Demo' end=1 font=1 selected=1 extent=1 released=1 "
         "clientInside=1 mapped=1 resized=1 wider=1 parameter=77 result=42 missing=-1",
         ""});
    cases.push_back({"a destroyed popup menu refuses every further call", popupMenus,
                     "create=1 append=1 destroy=1 destroyAgain=0 appendGone=0 cursor=1 trackGone=0 "
                     "trackGone.err=invalid menu",
                     ""});
    cases.push_back({"a notification icon is added once, changed and deleted once",
                     notificationIcon,
                     "icon=1 missingIcon=0 add=1 addAgain=0 modify=1 delete=1 deleteAgain=0 "
                     "modifyGone=0",
                     ""});
    cases.push_back(
        {"a program started through the shell opens its window in a process of its "
         "own; a missing file gives SE_ERR_FNF",
         startingAProgram, "started=1 window=1 process=1 ended=1 missing=2", ""});
    cases.push_back(
        {"the shell's virtual-desktop manager answers for another program's window, "
         "and so does one made after the first was released",
         virtualDesktopManager,
         "init=0x00000000 initAgain=0x00000001 manager=0x00000000 "
         "onCurrent=0x00000000 onCurrent.answer=1 again=0x00000000 "
         "again.onCurrent=0x00000000 again.onCurrent.answer=1",
         "init=0x00000000 initAgain=0x00000001 manager=0x80040154"});
}
