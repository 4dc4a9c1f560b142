#include "order/candidate_ranking.h"

#include "support/desktop_test.h"
#include "support/window_entries.h"

#include <map>

namespace {

// The desktop of the ranking examples: two Notepads, two File Explorers, one
// Paint and another application, each window labelled by its title.
class CandidateRankingTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        add("N1", L"C:\\Windows\\System32\\notepad.exe");
        add("E1", L"C:\\Windows\\explorer.exe");
        add("P1", L"C:\\Windows\\System32\\mspaint.exe");
        add("E2", L"C:\\Windows\\explorer.exe");
        add("N2", L"C:\\Windows\\System32\\notepad.exe");
        add("X", L"C:\\Apps\\calc.exe");
    }

    void add(const std::string& label, const std::wstring& imagePath) {
        HWND window = sim::addAppWindow(std::wstring(label.begin(), label.end()), imagePath);
        entries_[label] = WindowEntry{window, "", label};
    }

    // A window whose process cannot be opened: its executable name is empty.
    void addUnreadable(const std::string& label) {
        const DWORD process = sim::addProcess(L"C:\\Secure\\vault.exe");
        sim::setProcessOpenable(process, false);
        sim::WindowSpec desc;
        desc.title = std::wstring(label.begin(), label.end());
        desc.processId = process;
        entries_[label] = WindowEntry{sim::addWindow(desc), "", label};
    }

    HWND handle(const std::string& label) { return entries_.at(label).handle; }

    std::vector<WindowEntry> list(const std::vector<std::string>& labels) {
        std::vector<WindowEntry> entries;
        for (const std::string& label : labels) {
            entries.push_back(entries_.at(label));
        }
        return entries;
    }

    std::vector<std::string> rank(const std::string& successors,
                                  const std::vector<std::string>& windowLabels, HWND foreground) {
        std::vector<WindowEntry> candidates;
        rankCandidates(successors, list(windowLabels), foreground, candidates);
        return titlesOf(candidates);
    }

    const std::vector<std::string> sixWindows_{"N1", "E1", "P1", "E2", "N2", "X"};

private:
    std::map<std::string, WindowEntry> entries_;
};

struct RankingCase {
    const char* foreground;
    const char* successors;
    std::vector<std::string> candidates;
};

TEST_F(CandidateRankingTest, RankedWindows_FollowTheRule_ThenTheListOrder) {
    const RankingCase cases[] = {
        {"N1", "mspaint,explorer", {"P1", "E1", "E2", "N2", "X"}},
        {"E1", "notepad,explorer", {"N1", "E2", "P1", "N2", "X"}},
        {"P1", "explorer,notepad", {"E1", "N1", "E2", "N2", "X"}},
        {"X", "", {"N1", "E1", "P1", "E2", "N2"}},
        // No rule: the list without the foreground window, in the same order.
        {"N1", "", {"E1", "P1", "E2", "N2", "X"}},
        // A name given twice picks the same window twice: the second time adds
        // nothing, and the executable's later windows keep their place.
        {"X", "notepad,notepad", {"N1", "E1", "P1", "E2", "N2"}},
        {"X", "explorer,explorer,notepad", {"E1", "N1", "P1", "E2", "N2"}},
        // A name whose only window is the foreground window adds nothing.
        {"X", "calc,mspaint", {"P1", "N1", "E1", "E2", "N2"}},
        // Letter case aside, as Windows compares file names.
        {"X", "Notepad,MSPAINT", {"N1", "P1", "E1", "E2", "N2"}},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(std::string("foreground ") + c.foreground + ", successors \"" + c.successors +
                     "\"");
        EXPECT_EQ(rank(c.successors, sixWindows_, handle(c.foreground)), c.candidates);
    }
}

TEST_F(CandidateRankingTest, ForegroundWindowMissingFromTheList_EveryWindowIsACandidate) {
    const HWND elsewhere = sim::addAppWindow(L"Elsewhere", L"C:\\Windows\\System32\\notepad.exe");
    EXPECT_EQ(rank("mspaint,explorer", sixWindows_, elsewhere),
              (std::vector<std::string>{"P1", "E1", "N1", "E2", "N2", "X"}));
    EXPECT_EQ(rank("", sixWindows_, nullptr), sixWindows_);
}

TEST_F(CandidateRankingTest, EmptyWindowList_GivesNoCandidates) {
    EXPECT_TRUE(rank("mspaint,explorer", {}, handle("N1")).empty());
}

TEST_F(CandidateRankingTest, EmptyTokens_PickTheFirstWindowWithoutExecutableName) {
    addUnreadable("U");
    const std::vector<std::string> windows{"N1", "E1", "X", "U", "P1"};
    const RankingCase cases[] = {
        {"X", "mspaint", {"P1", "N1", "E1", "U"}},
        {"X", ",mspaint", {"U", "P1", "N1", "E1"}},
        {"X", "mspaint,", {"P1", "U", "N1", "E1"}},
        {"X", "mspaint,,explorer", {"P1", "U", "E1", "N1"}},
        {"X", ",", {"U", "N1", "E1", "P1"}},
        // A window whose name cannot be read is ranked like any other.
        {"U", "", {"N1", "E1", "X", "P1"}},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(std::string("successors \"") + c.successors + "\"");
        EXPECT_EQ(rank(c.successors, windows, handle(c.foreground)), c.candidates);
    }
}

// Windows 11's packaged Notepad runs as Notepad.exe.
TEST_F(CandidateRankingTest, CapitalisedExecutable_IsRankedByTheRule_LikeItsLowerCaseName) {
    add("NC", L"C:\\Windows\\Notepad.exe");
    add("NE", L"C:\\Apps\\NOTEPAD\u00C9.exe");  // a letter outside ASCII does not fold
    EXPECT_EQ(rank("notepad", {"NE", "NC", "X", "N1"}, handle("X")),
              (std::vector<std::string>{"NC", "NE", "N1"}));
    EXPECT_EQ(rank("notepad\xC9", {"NC", "NE", "X", "N1"}, handle("X")),
              (std::vector<std::string>{"NE", "NC", "N1"}));
    EXPECT_EQ(rank("notepad\xE9", {"NC", "NE", "X", "N1"}, handle("X")),
              (std::vector<std::string>{"NC", "NE", "N1"}));
}

TEST_F(CandidateRankingTest, RulePass_AsksEveryWindowAfresh_AndStopsAtTheFirstMatch) {
    rank("mspaint,explorer", sixWindows_, handle("N1"));
    // "mspaint": E1 is asked, then P1 matches; "explorer": E1 is asked again
    // and matches. The foreground window and the windows after a match are
    // never asked.
    EXPECT_EQ(sim::queriesMade(handle("N1")), 0);
    EXPECT_EQ(sim::queriesMade(handle("E1")), 2);
    EXPECT_EQ(sim::queriesMade(handle("P1")), 1);
    EXPECT_EQ(sim::queriesMade(handle("E2")), 0);
    EXPECT_EQ(sim::queriesMade(handle("N2")), 0);
    EXPECT_EQ(sim::queriesMade(handle("X")), 0);
}

TEST_F(CandidateRankingTest, AlreadyListed_MeansSameHandleAndTitle_WhateverTheName) {
    const HWND notepad = handle("N1");
    const std::vector<WindowEntry> windows{{notepad, "", "Untitled"},
                                           {notepad, "renamed", "Untitled"},
                                           {notepad, "", "notes.txt - Notepad"}};
    std::vector<WindowEntry> candidates;
    rankCandidates("notepad", windows, handle("X"), candidates);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].title, "Untitled");
    EXPECT_EQ(candidates[0].name, "");
    EXPECT_EQ(candidates[1].title, "notes.txt - Notepad");
}

TEST_F(CandidateRankingTest, Candidates_AreWholeCopiesOfTheListEntries) {
    const std::vector<WindowEntry> windows{{handle("P1"), "kept", "Paint"},
                                           {handle("E1"), "also kept", "Files"}};
    std::vector<WindowEntry> candidates;
    rankCandidates("explorer", windows, handle("N1"), candidates);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].handle, handle("E1"));
    EXPECT_EQ(candidates[0].name, "also kept");
    EXPECT_EQ(candidates[0].title, "Files");
    EXPECT_EQ(candidates[1].handle, handle("P1"));
    EXPECT_EQ(candidates[1].name, "kept");
}

}  // namespace
