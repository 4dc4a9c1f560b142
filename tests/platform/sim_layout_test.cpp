// Where the stand-in keeps windows and how wide it draws text: the welcome
// dialog as its template lays it out, and the refusals of the real calls.
#include "platform/win32.h"
#include "res/resource.h"
#include "support/desktop_test.h"

#include <functional>
#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK quietDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class SimLayoutTest : public DesktopTest {
protected:
    // Runs `inspect` while the welcome dialog is up, its procedure idle.
    void withWelcomeDialog(std::function<void(HWND)> inspect) {
        sim::answerDialogs(std::move(inspect));
        DialogBoxParamW(sim::moduleHandle(), MAKEINTRESOURCEW(IDD_WELCOME), nullptr,
                        quietDialogProc, 0);
    }
};

TEST_F(SimLayoutTest, WelcomeDialog_IsCentredInTheWorkArea_WithItsControlsInTemplateOrder) {
    withWelcomeDialog([](HWND dialog) {
        RECT frame{};
        ASSERT_TRUE(GetWindowRect(dialog, &frame));
        // 309 x 176 dialog units at 6 x 13 pixels a character, a frame of 3
        // and a caption of 20 pixels, in a work area of 1280 x 760.
        EXPECT_EQ(frame.right - frame.left, 464 + 6);
        EXPECT_EQ(frame.bottom - frame.top, 286 + 26);
        EXPECT_EQ(frame.left + frame.right, 1280);
        EXPECT_EQ(frame.top + frame.bottom, 760);
        RECT client{};
        ASSERT_TRUE(GetClientRect(dialog, &client));
        EXPECT_EQ(client.right, 464);
        EXPECT_EQ(client.bottom, 286);

        std::vector<std::wstring> classes;
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[16] = {};
            GetClassNameW(child, name, 16);
            classes.push_back(name);
            EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0),
                      SendMessageW(dialog, WM_GETFONT, 0, 0));
        }
        EXPECT_EQ(classes, (std::vector<std::wstring>{L"Button", L"Static", L"Static", L"Static",
                                                      L"Static", L"Static"}));
        // The OK button at 125, 155 dialog units, 50 x 14.
        const HWND ok = GetWindow(dialog, GW_CHILD);
        RECT button{};
        ASSERT_TRUE(GetWindowRect(ok, &button));
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_EQ(button.left, 188);
        EXPECT_EQ(button.top, 252);
        EXPECT_EQ(button.right - button.left, 75);
        EXPECT_EQ(button.bottom - button.top, 23);
    });
    EXPECT_EQ(FindWindowW(L"Static", nullptr), nullptr) << "the controls went with the dialog";
}

TEST_F(SimLayoutTest, TextIsAsWideAsItsCharacters_InTheFontSelected) {
    sim::setDialogCharacterWidth(7);
    withWelcomeDialog([](HWND dialog) {
        HDC dc = GetDC(dialog);
        ASSERT_NE(dc, nullptr);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, L"abcd", 4, &size));
        EXPECT_EQ(size.cx, 32) << "the system font draws 8 pixels a character";
        EXPECT_EQ(size.cy, 16);
        const HGDIOBJ system =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
        EXPECT_NE(system, nullptr);
        ASSERT_TRUE(GetTextExtentPoint32W(dc, L"abcd", 4, &size));
        EXPECT_EQ(size.cx, 28);
        EXPECT_EQ(size.cy, 13);
        EXPECT_EQ(SelectObject(dc, system) != nullptr, true);
        EXPECT_EQ(sim::openDeviceContexts(), 1);
        EXPECT_EQ(ReleaseDC(dialog, dc), 1);
        EXPECT_EQ(sim::openDeviceContexts(), 0);
    });
}

TEST_F(SimLayoutTest, CallsOnGoneWindowsOrUnknownObjects_AreRefused) {
    const HWND gone = sim::addAppWindow(L"Gone", L"C:\\Apps\\gone.exe");
    sim::destroyWindow(gone);
    RECT rect{};
    POINT point{5, 5};
    EXPECT_FALSE(GetWindowRect(gone, &rect));
    EXPECT_FALSE(GetClientRect(gone, &rect));
    EXPECT_FALSE(SetWindowPos(gone, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
    EXPECT_EQ(MapWindowPoints(gone, nullptr, &point, 1), 0);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(GetDC(gone), nullptr);
    EXPECT_EQ(SendMessageW(gone, WM_GETFONT, 0, 0), 0);

    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    int notAFont = 0;
    EXPECT_EQ(SelectObject(dc, &notAFont), nullptr);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32W(dc, L"a", -1, &size));
    EXPECT_EQ(ReleaseDC(gone, dc), 0) << "released for another window";
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released twice";
    EXPECT_FALSE(GetTextExtentPoint32W(dc, L"a", 1, &size));
}

TEST_F(SimLayoutTest, SetWindowPos_MovesAndSizesAsItsFlagsSay) {
    const HWND window = sim::addAppWindow(L"Window", L"C:\\Apps\\app.exe");
    ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER));
    ASSERT_TRUE(SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right, 350);
    EXPECT_EQ(rect.bottom, 260);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 30, 40, SWP_NOZORDER | SWP_NOMOVE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.right, 80);
    EXPECT_EQ(rect.bottom, 100);
}

// A window opened behind the others: at the bottom of the z-order, no longer
// topmost, and the window in front keeps the front.
TEST_F(SimLayoutTest, SetWindowPos_ToTheBottom_LeavesTheForegroundWhereItIs) {
    const HWND front = sim::addAppWindow(L"Front", L"C:\\Apps\\front.exe");
    sim::clickWindow(front);
    sim::WindowSpec topmost;
    topmost.title = L"Behind";
    topmost.exStyle = WS_EX_TOPMOST;
    const HWND behind = sim::addWindow(topmost);
    ASSERT_EQ(sim::zOrder().front(), behind);
    ASSERT_TRUE(
        SetWindowPos(behind, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(sim::zOrder().back(), behind);
    EXPECT_EQ(GetWindowLongW(behind, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetForegroundWindow(), front);
    ASSERT_TRUE(
        SetWindowPos(front, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(sim::zOrder().front(), front) << "SWP_NOZORDER keeps the order";
}

}  // namespace
