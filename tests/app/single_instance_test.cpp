#include "app/single_instance.h"

#include <regex>

#include "app_test_helpers.h"
#include "support/desktop_test.h"

namespace {

class SingleInstanceTest : public DesktopTest {
protected:
    CapturedOutput output;
};

}  // namespace

TEST_F(SingleInstanceTest, FirstInstance_OwnsTheMutex_Silently) {
    const InstanceGuard guard = ensureSingleInstance(L"VelmoraMutex", L"Velmora");

    EXPECT_NE(guard.mutex, nullptr);
    EXPECT_EQ(guard.failureReason, "");
    EXPECT_TRUE(sim::mutexHeld(L"VelmoraMutex"));
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(output.out(), "");
    EXPECT_EQ(output.err(), "");
}

TEST_F(SingleInstanceTest, AnotherInstance_WritesLine_ShowsBox_AndRefuses) {
    sim::addForeignMutex(L"VelmoraMutex");

    const InstanceGuard guard = ensureSingleInstance(L"VelmoraMutex", L"Velmora");

    EXPECT_EQ(guard.mutex, nullptr);
    EXPECT_EQ(guard.failureReason, "Program is already running");
    const std::string out = output.out();
    std::smatch line;
    ASSERT_TRUE(std::regex_match(out, line, kStampedLine)) << out;
    EXPECT_EQ(line[2].str(), "Another instance of this program is already running.");
    EXPECT_EQ(output.err(), "");
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    const sim::MessageBoxRecord box = sim::messageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, L"Program is already running.");
    EXPECT_EQ(box.caption, L"Velmora");
    EXPECT_EQ(box.flags, 0x40010u);
}

TEST_F(SingleInstanceTest, MutexThatCannotBeCreated_WritesErrorCode_WithoutBox) {
    for (const DWORD error : {DWORD{5}, DWORD{6}, DWORD{1400}}) {
        SCOPED_TRACE(error);
        output.clear();
        sim::failNextMutexCreation(error);

        const InstanceGuard guard = ensureSingleInstance(L"VelmoraMutex", L"Velmora");

        EXPECT_EQ(guard.mutex, nullptr);
        EXPECT_EQ(guard.failureReason, "Failed to create mutex");
        const std::string err = output.err();
        std::smatch line;
        ASSERT_TRUE(std::regex_match(err, line, kStampedLine)) << err;
        EXPECT_EQ(line[2].str(), "CreateMutex failed. Error: " + std::to_string(error));
        EXPECT_EQ(output.out(), "");
        EXPECT_TRUE(sim::messageBoxes().empty());
        EXPECT_FALSE(sim::mutexHeld(L"VelmoraMutex"));
    }
}

TEST_F(SingleInstanceTest, MutexOfAnotherName_DoesNotRefuseTheStart) {
    sim::addForeignMutex(L"SomeOtherMutex");
    const InstanceGuard guard = ensureSingleInstance(L"VelmoraMutex", L"Velmora");
    EXPECT_NE(guard.mutex, nullptr);
    EXPECT_TRUE(sim::messageBoxes().empty());
}
