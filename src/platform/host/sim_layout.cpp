// Where windows are and how wide text is. The stand-in's fonts draw every
// character one width (a model, not a typesetter): wide enough to show what
// a real font of other widths does to a layout made for another. The screen
// is 1280 x 800 with a 40-pixel taskbar at the bottom; a captioned window has
// a 3-pixel frame and a 20-pixel caption.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <iterator>

namespace sim::detail {
namespace {

constexpr LONG kWorkAreaWidth = 1280;
constexpr LONG kWorkAreaHeight = 760;
constexpr LONG kFrame = 3;
constexpr LONG kCaption = 20;
// The dialog font's average character width and height: its dialog units.
constexpr int kDialogBaseWidth = 6;
constexpr int kDialogBaseHeight = 13;
constexpr Font kSystemFont{8, 16};

// The welcome dialog's template (res/velmora.rc), in dialog units; the
// resources test holds it against the compiled template, control by control.
constexpr int kDialogUnitsWide = 309;
constexpr int kDialogUnitsHigh = 176;
// WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
constexpr DWORD kDefaultButton = 0x50010001;
// WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
constexpr DWORD kLeftText = 0x50020000;
constexpr int kStatic = -1;
const sim::TemplateControl kWelcomeControls[] = {
    {L"Button", L"OK", IDOK, 125, 155, 50, 14, kDefaultButton},
    {L"Static", L"Velmora will open some common applications and demostrate the switch order.",
     kStatic, 19, 52, 274, 8, kLeftText},
    {L"Static", L"Press OK to get started.", kStatic, 114, 139, 79, 8, kLeftText},
    {L"Static", L"Welcome to the Velmora Demo!", kStatic, 91, 26, 124, 8, kLeftText},
    {L"Static", L"Use the tray icon to demostrate the current switch order or stop the demo.",
     kStatic, 36, 108, 242, 8, kLeftText},
    {L"Static", L"The demo uses a generated data set for the prediction algorithm to use.", kStatic,
     39, 80, 232, 8, kLeftText},
};

// Rounded to the nearest pixel, as the system converts dialog units.
LONG mulDiv(int value, int numerator, int denominator) {
    return static_cast<LONG>((2 * value * numerator + denominator) / (2 * denominator));
}

bool hasFrame(const Window& window) {
    return (window.style & WS_CAPTION) == WS_CAPTION;
}

HFONT newFontLocked(const Font& font) {
    HFONT handle = newHandle<HFONT>();
    state().fonts[handle] = font;
    return handle;
}

HFONT systemFontLocked() {
    State& s = state();
    if (s.systemFont == nullptr) s.systemFont = newFontLocked(kSystemFont);
    return s.systemFont;
}

RECT screenRectLocked(const Window& window) {
    RECT rect = window.rect;
    if (window.parent == nullptr) return rect;
    const POINT origin = clientOriginLocked(window.parent);
    return RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                rect.bottom + origin.y};
}

}  // namespace

POINT clientOriginLocked(HWND handle) {
    const Window* window = findWindowLocked(handle);
    if (window == nullptr) return POINT{0, 0};
    const RECT rect = screenRectLocked(*window);
    const LONG frame = hasFrame(*window) ? kFrame : 0;
    return POINT{rect.left + frame, rect.top + frame + (hasFrame(*window) ? kCaption : 0)};
}

void layOutWelcomeDialogLocked(HWND dialog) {
    State& s = state();
    Window& window = s.windows[dialog];
    window.font = newFontLocked(Font{s.dialogCharacterWidth, kDialogBaseHeight});
    const LONG width = mulDiv(kDialogUnitsWide, kDialogBaseWidth, 4) + 2 * kFrame;
    const LONG height = mulDiv(kDialogUnitsHigh, kDialogBaseHeight, 8) + 2 * kFrame + kCaption;
    const LONG left = (kWorkAreaWidth - width) / 2;
    const LONG top = (kWorkAreaHeight - height) / 2;
    window.rect = RECT{left, top, left + width, top + height};
    const HFONT font = window.font;
    const DWORD threadId = window.threadId;
    for (const sim::TemplateControl& control : kWelcomeControls) {
        Window child;
        child.className = control.className;
        child.title = control.text;
        child.style = control.style;
        child.parent = dialog;
        child.processId = ownPid;
        child.threadId = threadId;
        child.font = font;  // the dialog hands its font to every control
        const LONG x = mulDiv(control.x, kDialogBaseWidth, 4);
        const LONG y = mulDiv(control.y, kDialogBaseHeight, 8);
        child.rect = RECT{x, y, x + mulDiv(control.cx, kDialogBaseWidth, 4),
                          y + mulDiv(control.cy, kDialogBaseHeight, 8)};
        insertWindowLocked(child, false);
    }
}

}  // namespace sim::detail

using namespace sim::detail;

BOOL WINAPI GetWindowRect(HWND window, RECT* rect) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (found == nullptr || rect == nullptr) return FALSE;
    *rect = screenRectLocked(*found);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (found == nullptr || rect == nullptr) return FALSE;
    const LONG frame = hasFrame(*found) ? 2 * kFrame : 0;
    const LONG caption = hasFrame(*found) ? kCaption : 0;
    *rect = RECT{0, 0, std::max<LONG>(0, found->rect.right - found->rect.left - frame),
                 std::max<LONG>(0, found->rect.bottom - found->rect.top - frame - caption)};
    return TRUE;
}

// Null stands for the screen. The result packs the horizontal shift in its
// low word and the vertical one in its high word.
int WINAPI MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    std::lock_guard<std::mutex> guard(simMutex());
    for (HWND window : {from, to}) {
        if (window != nullptr && queryWindowLocked(window) == nullptr) return 0;
    }
    const POINT source = from != nullptr ? clientOriginLocked(from) : POINT{0, 0};
    const POINT target = to != nullptr ? clientOriginLocked(to) : POINT{0, 0};
    const LONG dx = source.x - target.x;
    const LONG dy = source.y - target.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>((static_cast<uint32_t>(dx) & 0xFFFF) |
                            (static_cast<uint32_t>(dy) << 16));
}

// Moves and sizes; of the z-order only HWND_BOTTOM, which puts the window
// at the very bottom and takes its topmost state away (a program opens a
// window behind the others this way, with SWP_NOACTIVATE). Activation is not
// modelled here: the foreground stays where it is.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = queryWindowLocked(window);
    if (found == nullptr) return FALSE;
    if (insertAfter == HWND_BOTTOM && (flags & SWP_NOZORDER) == 0) sendToBottomLocked(window);
    RECT& rect = found->rect;
    if ((flags & SWP_NOSIZE) == 0) {
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    if ((flags & SWP_NOMOVE) == 0) {
        rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
    }
    return TRUE;
}

// A device context starts with the system font selected.
HDC WINAPI GetDC(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    if (window != nullptr && queryWindowLocked(window) == nullptr) return nullptr;
    HDC dc = newHandle<HDC>();
    state().deviceContexts[dc] = DeviceContext{window, systemFontLocked()};
    return dc;
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().deviceContexts.find(dc);
    if (found == state().deviceContexts.end() || found->second.window != window) return 0;
    state().deviceContexts.erase(found);
    return 1;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    auto found = s.deviceContexts.find(dc);
    if (found == s.deviceContexts.end() || s.fonts.count(static_cast<HFONT>(object)) == 0) {
        return nullptr;
    }
    const HGDIOBJ previous = found->second.font;
    found->second.font = object;
    return previous;
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    auto found = s.deviceContexts.find(dc);
    if (found == s.deviceContexts.end() || count < 0 || (count > 0 && text == nullptr) ||
        size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Font& font = s.fonts[static_cast<HFONT>(found->second.font)];
    *size = SIZE{count * font.characterWidth, font.height};
    return TRUE;
}

namespace sim {

WelcomeTemplate welcomeDialogTemplate() {
    return WelcomeTemplate{
        kDialogUnitsWide, kDialogUnitsHigh,
        std::vector<TemplateControl>(std::begin(kWelcomeControls), std::end(kWelcomeControls))};
}

void setDialogCharacterWidth(int pixels) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().dialogCharacterWidth = pixels;
}

int openDeviceContexts() {
    std::lock_guard<std::mutex> guard(simMutex());
    return static_cast<int>(state().deviceContexts.size());
}

}  // namespace sim
