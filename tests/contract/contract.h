// The contract cases: what the product asks the system, asked once and
// answered by the simulated desktop, by Wine and by Windows. Each case
// observes with the product's own Win32 calls and writes what it saw as one
// line of "key=value" notes; the line is judged against what Windows answers.
#pragma once

#include "contract/world.h"

#include <string>
#include <utility>
#include <vector>

struct ContractCase {
    std::string name;      // a sentence about the behaviour
    std::string (*run)();  // the notes of what the calls answered
    std::string windows;   // what Windows answers
    std::string wine;      // what Wine answers where it is known to differ; empty: the same
};

enum class Verdict { Agree, WineDiffers, NotApplicable, Disagree };

// The notes of a case that cannot be asked on this system start with this
// (for example a narrow read where the ANSI code page is not 1252).
constexpr const char* kNotApplicable = "n/a: ";

const std::vector<ContractCase>& contractCases();
Verdict judge(const ContractCase& contractCase, const std::string& observed, world::Side side);
const char* verdictText(Verdict verdict);

// The case tables of each area, gathered by contractCases().
void addWindowCases(std::vector<ContractCase>& cases);
void addTextCases(std::vector<ContractCase>& cases);
void addProcessCases(std::vector<ContractCase>& cases);
void addMessageCases(std::vector<ContractCase>& cases);
void addInputCases(std::vector<ContractCase>& cases);
void addShellCases(std::vector<ContractCase>& cases);
void addCloakingCases(std::vector<ContractCase>& cases);
void addUnresponsiveCases(std::vector<ContractCase>& cases);
void addForegroundCases(std::vector<ContractCase>& cases);
void addZOrderCases(std::vector<ContractCase>& cases);
void addMenuCases(std::vector<ContractCase>& cases);
void addSystemCases(std::vector<ContractCase>& cases);
void addPopupCases(std::vector<ContractCase>& cases);
void addRestoreCases(std::vector<ContractCase>& cases);

// ---- What the cases share -------------------------------------------------------

// A line of notes: note(out, "len", 3) appends "len=3", separated by blanks.
void note(std::string& out, const std::string& key, long long value);
void note(std::string& out, const std::string& key, const std::string& value);
// Wide text for a note: printable ASCII as it is, any other unit as \uXXXX.
std::string shown(const std::wstring& text);
std::string shown(const wchar_t* text, size_t units);
// Narrow bytes for a note, in hexadecimal.
std::string bytesShown(const char* bytes, size_t count);
// A text of `count` units, each `unit`.
std::wstring repeated(wchar_t unit, size_t count);
// The class this process registers for its own windows, once.
const wchar_t* ownClassName();
// A window of this process of our class, top-level unless a parent is given.
HWND openOwnWindow(const std::wstring& title, DWORD style, DWORD exStyle, HWND parent);
// The window's title as GetWindowTextW reads it into a buffer that fits.
std::wstring titleOf(HWND window);
std::wstring classOf(HWND window);

// Windows named for the notes: which(window, names) is "null", a name, or "other".
using Names = std::vector<std::pair<HWND, const char*>>;
std::string which(HWND window, const Names& names);
// The product's own way to be let into the foreground: a key tap of its own
// just before it asks.
void tapHarmlessKey();
// A key tap, then SetForegroundWindow; true once the window is in front.
bool bringForward(HWND window);
// The enumeration order of the named windows, as their names ("-" for none);
// unnamed ones are left out.
std::string enumerationOrder(const Names& names);
// Until the window in front leads the enumeration too.
void settle(const Names& names);
// The active window of the window's thread, as that thread has taken it (null
// once the thread has let go of the activation). Under Wine the foreground
// names a window before its thread has handled the change, and that thread
// raises the window in its own time; a thread that is brought forward again
// before it has let go still holds its active window and raises nothing.
HWND activeInItsThread(HWND window);
// Another program brought forward, then a program whose window O opens a
// modal box B that takes the front, and O minimised by ShowWindowAsync:
// notes "X.forward", "O.forward", "minimise" and, once O is iconic,
// "O.iconic". Names them O, B and X; `program` is the box's program.
struct MinimisedOwner {
    world::Program program;
    HWND owner = nullptr;
    HWND box = nullptr;
    Names names;
};
MinimisedOwner minimiseOwnerOfAModalBox(const std::wstring& prefix, std::string& out);
// Three windows of another program, titled PREFIX A, B and C, brought
// forward C, then B, then A; notes whether A came forward ("A.forward") and,
// once the order has settled, the order ("order"). Names them A, B, C.
Names openThreeStacked(const std::wstring& prefix, std::string& out);
