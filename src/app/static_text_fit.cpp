// The welcome dialog's template was laid out for one set of font widths;
// other fonts (Wine's among them) draw some of its lines wider than their
// controls, and a static text then cuts them off.
#include "app/static_text_fit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kClassNameUnits = 32;
constexpr UINT kKeepOrder = SWP_NOZORDER | SWP_NOACTIVATE;

// A static text that its font draws wider than its control.
struct CutLine {
    HWND control;
    RECT rect;      // in the dialog's client coordinates
    int textWidth;  // in pixels, with the control's own font
    int margin;     // kept from the dialog's edges: the height of one line
};

bool isStaticText(HWND control) {
    WCHAR name[kClassNameUnits] = {};
    const int length = GetClassNameW(control, name, kClassNameUnits);
    return length > 0 && std::wstring(name, static_cast<size_t>(length)) == L"Static";
}

std::wstring textOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

// The text's extent as the control draws it: with the font it was given, or
// the device context's own when it was given none.
SIZE measuredText(HWND control) {
    SIZE size{0, 0};
    const std::wstring text = textOf(control);
    HDC dc = GetDC(control);
    if (dc == nullptr) return size;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    if (!GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size)) {
        size = SIZE{0, 0};
    }
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size;
}

RECT rectInClient(HWND dialog, HWND control) {
    RECT rect{0, 0, 0, 0};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::vector<HWND> childrenOf(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::vector<CutLine> cutLines(HWND dialog, const std::vector<HWND>& children) {
    std::vector<CutLine> lines;
    for (HWND child : children) {
        if (!isStaticText(child)) continue;
        const RECT rect = rectInClient(dialog, child);
        const SIZE text = measuredText(child);
        if (text.cx > rect.right - rect.left) lines.push_back({child, rect, text.cx, text.cy});
    }
    return lines;
}

// How much wider the client area must be for every line to widen about its
// centre and keep its margin on both sides; an even count, so that the
// dialog and its controls move by whole pixels.
int growthNeeded(const std::vector<CutLine>& lines, int clientWidth) {
    int growth = 0;
    for (const CutLine& line : lines) {
        const int doubledCentre = line.rect.left + line.rect.right;
        const int needed = line.textWidth + 2 * line.margin;
        growth =
            std::max({growth, needed - doubledCentre, needed - (2 * clientWidth - doubledCentre)});
    }
    return growth + growth % 2;
}

// The dialog grows about its centre; its controls move along so that they
// keep their places about the centre too.
void growDialog(HWND dialog, const std::vector<HWND>& children, int growth) {
    RECT frame{0, 0, 0, 0};
    if (!GetWindowRect(dialog, &frame)) return;
    const int shift = growth / 2;
    for (HWND child : children) {
        const RECT rect = rectInClient(dialog, child);
        SetWindowPos(child, nullptr, rect.left + shift, rect.top, 0, 0, kKeepOrder | SWP_NOSIZE);
    }
    SetWindowPos(dialog, nullptr, frame.left - shift, frame.top, frame.right - frame.left + growth,
                 frame.bottom - frame.top, kKeepOrder);
}

}  // namespace

void fitStaticTexts(HWND dialog) {
    RECT client{0, 0, 0, 0};
    if (!GetClientRect(dialog, &client)) return;
    const std::vector<HWND> children = childrenOf(dialog);
    std::vector<CutLine> lines = cutLines(dialog, children);
    if (lines.empty()) return;
    const int growth = growthNeeded(lines, client.right);
    if (growth > 0) {
        growDialog(dialog, children, growth);
        lines = cutLines(dialog, children);
    }
    for (const CutLine& line : lines) {
        const int left = (line.rect.left + line.rect.right - line.textWidth) / 2;
        SetWindowPos(line.control, nullptr, left, line.rect.top, line.textWidth,
                     line.rect.bottom - line.rect.top, kKeepOrder);
    }
}
