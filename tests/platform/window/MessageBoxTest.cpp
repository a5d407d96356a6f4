// Message boxes: buttons and answers, and the headless sink that keeps tests
// from ever blocking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/window/MessageBox.h"

using namespace Vorn;

namespace
{

class MessageBoxTest : public testing::Test
{
protected:
    // Clears any scripted answers left over from an earlier test, so each test's script starts
    // from its own environment variable.
    void SetUp() override { ResetScriptedAnswers(); }
    // Undoes every global a test may set: the sink, the answer variable and the position reached
    // in the script. Without this, a later test in the same process would get stale answers.
    void TearDown() override
    {
        SetMessageBoxSink(nullptr);
        unsetenv("VORN_MESSAGEBOX_ANSWERS");
        ResetScriptedAnswers();
    }
};

TEST_F(MessageBoxTest, ButtonsAndEscapeAnswersPerType)
{
    struct Case { uint32_t mFlags; std::vector<int> mButtons; int mEscape; };
    // Each box type lists its buttons in order and the answer taken when the box is dismissed.
    // That answer is Cancel where the box has one, otherwise No, Abort or OK as listed.
    const Case cases[] = {
        {VMB_OK | VMB_ICONERROR, {VID_OK}, VID_OK},
        {VMB_OKCANCEL, {VID_OK, VID_CANCEL}, VID_CANCEL},
        {VMB_ABORTRETRYIGNORE, {VID_ABORT, VID_RETRY, VID_IGNORE}, VID_ABORT},
        {VMB_YESNOCANCEL, {VID_YES, VID_NO, VID_CANCEL}, VID_CANCEL},
        {VMB_YESNO | VMB_ICONQUESTION, {VID_YES, VID_NO}, VID_NO},
        {VMB_RETRYCANCEL, {VID_RETRY, VID_CANCEL}, VID_CANCEL},
        {0x9, {VID_OK}, VID_OK},   // an unknown type is an OK box
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MessageBoxButtons(c.mFlags), c.mButtons) << c.mFlags;
        EXPECT_EQ(MessageBoxEscapeAnswer(c.mFlags), c.mEscape) << c.mFlags;
    }
    EXPECT_STREQ(MessageBoxAnswerName(VID_YES), "yes");
    EXPECT_STREQ(MessageBoxAnswerName(99), "");
}

TEST_F(MessageBoxTest, TestsRunHeadlessAndBoxesGoToStderr)
{
    // The test main sets VORN_HEADLESS and the dummy video driver.
    EXPECT_TRUE(IsMessageBoxHeadless());
    testing::internal::CaptureStderr();
    // With no sink and no script, a headless box returns its escape answer at once, No for a
    // Yes/No box. It writes one line holding the caption, the text converted from wide to UTF-8,
    // and the answer's name.
    const int answer = ShowMessageBox(0, L"Hardware acceleration \u00E9", L"Question", VMB_YESNO | VMB_ICONQUESTION);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, VID_NO);
    EXPECT_EQ(output, "[message box] Question: Hardware acceleration \xC3\xA9 -> no\n");
}

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrder)
{
    // Entries are split at commas, and both the space before "Retry" and its capital letter are
    // accepted. Each box takes the next entry even when that entry is not one of its buttons, and
    // then falls back to its escape answer.
    setenv("VORN_MESSAGEBOX_ANSWERS", "yes, Retry,ok,yes", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox(0, L"1", L"c", VMB_YESNO), VID_YES);
    EXPECT_EQ(ShowMessageBox(0, L"2", L"c", VMB_RETRYCANCEL), VID_RETRY);
    EXPECT_EQ(ShowMessageBox(0, L"3", L"c", VMB_YESNO), VID_NO);          // "ok" is no button of it
    EXPECT_EQ(ShowMessageBox(0, L"4", L"c", VMB_OK), VID_OK);             // "yes" neither
    EXPECT_EQ(ShowMessageBox(0, L"5", L"c", VMB_RETRYCANCEL), VID_CANCEL);   // list used up: never loops
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("[message box] c: 2 -> retry\n"), std::string::npos);
    EXPECT_NE(output.find("[message box] c: 5 -> cancel\n"), std::string::npos);
}

TEST_F(MessageBoxTest, ASinkSeesTheBoxAndItsAnswerIsChecked)
{
    std::vector<MessageBoxRequest> seen;
    // The first call answers Retry and every later one Yes. So the second box shows a sink's
    // answer being replaced by the escape answer when the box lacks that button.
    SetMessageBoxSink([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return seen.size() == 1 ? VID_RETRY : VID_YES;
    });
    testing::internal::CaptureStderr();
    // The narrow text's single byte 0xE9 reaches the sink as the wide character U+00E9, and the
    // owner value 7 is passed through unchanged.
    EXPECT_EQ(ShowMessageBoxNarrow(7, "Could not read caf\xE9", "FATAL ERROR", VMB_RETRYCANCEL | VMB_ICONERROR), VID_RETRY);
    EXPECT_EQ(ShowMessageBox(0, L"t", L"c", VMB_OKCANCEL), VID_CANCEL);   // "yes" is no button here
    // The output is captured only to keep it out of the test log; its contents are not checked
    // here.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mOwner, 7u);
    EXPECT_EQ(seen[0].mText, L"Could not read caf\u00E9");
    EXPECT_EQ(seen[0].mCaption, L"FATAL ERROR");
    EXPECT_EQ(seen[0].mFlags, uint32_t{VMB_RETRYCANCEL | VMB_ICONERROR});
}

} // namespace
