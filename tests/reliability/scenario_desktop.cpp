/*
 * Predicts from the scenario's own record what a refresh must list: which windows, under which
 * titles and in which order. A window qualifies when it passes the class and title tests and lies
 * on the current desktop. The expected list then follows a z-order from the top, with a shown
 * owned window standing in for the top of its owner chain. The record is searched by handle, and
 * the pointers returned point into its vector, so adding or forgetting windows invalidates them.
 * The last functions turn lists into text for failure messages.
 */
#include "reliability/scenario_desktop.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace {

constexpr size_t kTextUnits = 255;  // what a 256-unit buffer holds

bool isExcludedClass(const std::wstring& className) {
    return className == L"Windows.UI.Core.CoreWindow" || className == L"MSCTFIME UI" ||
           className == L"TextInputWindowClass";
}

// The title as the filter reads it; a failed read is an empty title.
std::wstring titleAsRead(const ScenarioWindow& window) {
    return window.failTitle ? std::wstring() : window.title.substr(0, kTextUnits);
}

bool passesFrameBranch(const ScenarioWindow& window) {
    const std::wstring title = titleAsRead(window);
    // The empty title is refused only in this branch, so a failed title read drops a frame window
    // but not a window of another class.
    return title != L"Windows Shell Experience Host" &&
           title != L"Microsoft Text Input Application" && !title.empty();
}

bool passesOtherBranch(const ScenarioDesktop& desktop, const ScenarioWindow& window) {
    const std::wstring title = titleAsRead(window);
    // A failed title read matches neither name here, so the shell window needs the test by handle
    // to stay out.
    return title != L"Microsoft Text Input Application" && title != L"Program Manager" &&
           window.handle != desktop.shellWindow;
}

bool isSwitchable(const ScenarioDesktop& desktop, const ScenarioWindow& window) {
    // This looks at the real title, not the one as read: an untitled window is out at once, while
    // a failed read is left to the branches below.
    if (window.hidden || window.title.empty() || window.toolWindow || window.owned) return false;
    // A failed class read gives an empty name, which is neither excluded nor a frame, so even a
    // window of an excluded class goes on to the other branch.
    const std::wstring className = window.failClass ? std::wstring() : window.className;
    if (isExcludedClass(className)) return false;
    if (className == L"ApplicationFrameWindow") return passesFrameBranch(window);
    return passesOtherBranch(desktop, window);
}

// A window whose desktop no manager can tell (none exists, the shell is away
// or restarting, the question fails) counts as on the current desktop; where
// there are virtual desktops the shell cloaks the windows of the others.
bool onCurrentDesktop(const ScenarioDesktop& desktop, const ScenarioWindow& window) {
    if (!desktop.managerAvailable) return true;
    return window.desktop == desktop.currentDesktop;
}

}  // namespace

ScenarioWindow* findWindow(ScenarioDesktop& desktop, HWND handle) {
    for (ScenarioWindow& window : desktop.windows) {
        if (window.handle == handle) return &window;
    }
    return nullptr;
}

const ScenarioWindow* findWindow(const ScenarioDesktop& desktop, HWND handle) {
    for (const ScenarioWindow& window : desktop.windows) {
        if (window.handle == handle) return &window;
    }
    return nullptr;
}

bool isOpen(HWND handle) {
    const std::vector<HWND> open = sim::zOrder();  // asking the window would count as a query
    return std::find(open.begin(), open.end(), handle) != open.end();
}

bool ownedBy(const ScenarioDesktop& desktop, HWND window, HWND owner) {
    // The bound ends the walk should the recorded owners form a loop.
    for (int depth = 0; depth < 64 && window != nullptr; ++depth) {
        const ScenarioWindow* found = findWindow(desktop, window);
        if (found == nullptr) return false;
        // Stepping up before comparing means a window does not count as owned by itself; inGroupOf
        // adds that case.
        window = found->owner;
        if (window == owner) return true;
    }
    return false;
}

bool inGroupOf(const ScenarioDesktop& desktop, HWND window, HWND root) {
    // Without the null test, a null window would count as in the group of a null root.
    return window != nullptr && (window == root || ownedBy(desktop, window, root));
}

const ScenarioWindow* boxOf(const ScenarioDesktop& desktop, HWND owner, Box kind) {
    for (const ScenarioWindow& window : desktop.windows) {
        if (window.owner == owner && window.box == kind) return &window;
    }
    return nullptr;
}

const ScenarioWindow* innermostModalBox(const ScenarioDesktop& desktop, HWND owner) {
    const ScenarioWindow* innermost = nullptr;
    // Each round looks for a modal box over the last one found. With Save As over a window and
    // "Replace it?" over Save As, the third round finds nothing and "Replace it?" is returned.
    // Modeless boxes do not continue the chain.
    for (int depth = 0; depth < 64; ++depth) {
        const ScenarioWindow* next = boxOf(desktop, owner, Box::Modal);
        if (next == nullptr) return innermost;
        innermost = next;
        owner = next->handle;
    }
    return innermost;
}

void forgetClosedWindows(ScenarioDesktop& desktop) {
    // One snapshot serves the whole sweep, so every record is judged against the same moment.
    const std::vector<HWND> open = sim::zOrder();
    auto closed = [&](const ScenarioWindow& window) {
        return std::find(open.begin(), open.end(), window.handle) == open.end();
    };
    desktop.windows.erase(std::remove_if(desktop.windows.begin(), desktop.windows.end(), closed),
                          desktop.windows.end());
    if (!isOpen(desktop.shellWindow)) desktop.shellWindow = nullptr;
}

// Windows that may close mid-query are not left out here; callers that need that test vanishArmed
// themselves.
bool shouldBeListed(const ScenarioDesktop& desktop, const ScenarioWindow& window) {
    return isSwitchable(desktop, window) && onCurrentDesktop(desktop, window);
}

// UTF-8 of the title's first 255 UTF-16 units; a surrogate pair that the
// cut would split is left out whole. The scenario's titles hold only whole
// pairs.
std::string expectedListedTitle(const ScenarioWindow& window) {
    const std::wstring title = window.failTitle ? std::wstring() : window.title;
    std::string utf8;
    for (size_t i = 0; i < title.size() && i < kTextUnits; ++i) {
        auto code = static_cast<uint32_t>(title[i]);
        const bool pair = code >= 0xD800 && code < 0xDC00 && i + 1 < title.size();
        // A pair starting at index 254 needs unit 255, which lies past the cut, so the title ends
        // before it.
        if (pair && i + 1 == kTextUnits) break;
        // The low half is consumed here, so the loop does not encode it again. For example, D83D
        // DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
        if (pair)
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(title[++i]) - 0xDC00);
        if (code < 0x80) {
            utf8.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

std::vector<HWND> shownOwnedWindows(const ScenarioDesktop& desktop) {
    std::vector<HWND> shown;
    for (const ScenarioWindow& window : desktop.windows) {
        // Owned windows that may close are skipped here and handled by ownersPlacedByChance, so no
        // window counts in both.
        if (!window.owned || window.toolWindow || window.vanishArmed) continue;
        // Asked of the desktop: the record does not follow the popups that
        // a minimised owner hides and its restore shows again.
        if (IsWindowVisible(window.handle)) shown.push_back(window.handle);
    }
    return shown;
}

std::vector<HWND> ownersPlacedByChance(const ScenarioDesktop& desktop) {
    std::vector<HWND> owners;
    for (const ScenarioWindow& window : desktop.windows) {
        if (window.owned && !window.toolWindow && window.vanishArmed) {
            // An owner with several such windows appears once for each.
            owners.push_back(rootOwner(desktop, window.handle));
        }
    }
    return owners;
}

HWND rootOwner(const ScenarioDesktop& desktop, HWND handle) {
    for (int depth = 0; depth < 64; ++depth) {
        const ScenarioWindow* window = findWindow(desktop, handle);
        // The climb stops below an owner that has closed. If A owns B and B owns C, C leads to A,
        // but to B once A is gone. An unknown handle comes back unchanged.
        if (window == nullptr || window->owner == nullptr || !isOpen(window->owner)) break;
        handle = window->owner;
    }
    return handle;
}

HWND expectedOrigin(const ScenarioDesktop& desktop, HWND handle) {
    const HWND root = rootOwner(desktop, handle);
    const ScenarioWindow* owner = findWindow(desktop, root);
    // When the top owner is not listed, for instance because it is hidden, the answer is the
    // window itself, not an owner in between.
    if (root == handle || owner == nullptr || !shouldBeListed(desktop, *owner)) return handle;
    return root;
}

std::vector<WindowEntry> expectedWindowList(const ScenarioDesktop& desktop,
                                            const std::vector<HWND>& zOrder,
                                            const std::vector<HWND>& shownOwned) {
    std::vector<WindowEntry> expected;
    auto place = [&](HWND handle) {
        const ScenarioWindow* window = findWindow(desktop, handle);
        if (window == nullptr || window->vanishArmed || !shouldBeListed(desktop, *window)) return;
        // The first place wins, as the walk runs from the top. With dialog D of A above B above A,
        // D places A first, then comes B, and A's own turn adds nothing.
        const bool placed = std::any_of(expected.begin(), expected.end(),
                                        [&](const WindowEntry& e) { return e.handle == handle; });
        if (!placed) {
            expected.push_back(WindowEntry{handle, std::string(), expectedListedTitle(*window)});
        }
    };
    for (HWND handle : zOrder) {
        // An owned window absent from shownOwned is placed as itself, and the filter then rejects
        // it because it is owned.
        const bool standsForItsOwner =
            std::find(shownOwned.begin(), shownOwned.end(), handle) != shownOwned.end();
        place(standsForItsOwner ? rootOwner(desktop, handle) : handle);
    }
    return expected;
}

std::vector<WindowEntry> withoutVanishing(const ScenarioDesktop& desktop,
                                          const std::vector<WindowEntry>& list) {
    std::vector<WindowEntry> kept;
    for (const WindowEntry& entry : list) {
        const ScenarioWindow* window = findWindow(desktop, entry.handle);
        // An entry the record does not know is kept, so an unexpected window stays visible to the
        // caller.
        if (window == nullptr || !window->vanishArmed) kept.push_back(entry);
    }
    return kept;
}

std::string printable(const std::string& text) {
    std::ostringstream shown;
    // The limit counts bytes, so it may cut a UTF-8 sequence; the bytes left are still printed as
    // escapes.
    for (char byte : text.substr(0, 40)) {
        // Where char is signed, a byte such as 0xE9 would otherwise widen to a negative int and
        // print as ffffffe9.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F)
            shown << byte;
        else
            shown << "\\x" << std::hex << static_cast<int>(code) << std::dec;
    }
    return shown.str();
}

std::string describe(const std::vector<WindowEntry>& list) {
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < list.size(); ++i) {
        text << (i == 0 ? "" : ", ") << list[i].handle << " \"" << printable(list[i].title) << "\"";
    }
    text << "]";
    return text.str();
}
