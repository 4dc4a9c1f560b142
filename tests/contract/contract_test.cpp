// The contract cases judged on the host: the simulated desktop must answer
// each as Windows does.
#include "contract/contract.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Turns each entry of the shared case table into a test of its own, identified by its index. The
// fixture resets the desktop before each one, then the test runs the case and passes its notes to
// judge(). A separate test feeds judge() made-up lines and needs no desktop.
class ContractCaseTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { world::reset(); }
};

TEST_P(ContractCaseTest, TheSimulatedDesktopAnswersAsWindowsDoes) {
    const ContractCase& contractCase = contractCases()[GetParam()];
    SCOPED_TRACE(contractCase.name);
    std::string observed = contractCase.run();
    // Only Agree passes, so a case that reports itself not applicable fails here.
    EXPECT_EQ(judge(contractCase, observed, world::side()), Verdict::Agree)
        << "  Windows answers: " << contractCase.windows << "\n  simulated desktop: " << observed;
}

// A test name from the first words of the case's sentence.
std::string caseName(const ::testing::TestParamInfo<size_t>& info) {
    // The index keeps names unique when two sentences begin alike. Other characters are dropped
    // and the next letter is raised: "z-order" becomes "ZOrder".
    std::string name = "Case" + std::to_string(info.param) + "_";
    bool upper = true;
    for (char c : contractCases()[info.param].name) {
        if (name.size() > 60) break;
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

// Range leaves out its end, so the last index is size() - 1.
INSTANTIATE_TEST_SUITE_P(Contract, ContractCaseTest,
                         ::testing::Range<size_t>(0, contractCases().size()), caseName);

// The judgement itself: Wine's known answer excuses Wine alone.
TEST(ContractJudgement, WinesKnownAnswerIsAcceptedOnlyUnderWine) {
    // `run` may be null because judge() reads only the expected texts.
    ContractCase contractCase{"a case", nullptr, "windows=1", "wine=1"};
    EXPECT_EQ(judge(contractCase, "windows=1", world::Side::Simulated), Verdict::Agree);
    EXPECT_EQ(judge(contractCase, "wine=1", world::Side::Wine), Verdict::WineDiffers);
    EXPECT_EQ(judge(contractCase, "wine=1", world::Side::Simulated), Verdict::Disagree);
    EXPECT_EQ(judge(contractCase, "wine=1", world::Side::Windows), Verdict::Disagree);
    EXPECT_EQ(judge(contractCase, "other=1", world::Side::Wine), Verdict::Disagree);
    EXPECT_EQ(judge(contractCase, "n/a: code page 932", world::Side::Windows),
              Verdict::NotApplicable);
}

}  // namespace
