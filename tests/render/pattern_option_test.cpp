// --pattern and --print-pattern as a user runs them: the text round trip
// through the plug-in, the order against --preset and --param, a file that
// is no pattern, and the parameter names the switches are found by.
#include <gtest/gtest.h>

#include "tests/render/render_support.h"
#include "tools/render/pattern_file.h"

namespace tessarel::render::testing {
namespace {

// Runs the real program on pattern text and compares what it prints, character for character. Each
// fixture test writes its input to a scratch folder of its own; the first also saves a preset and
// reads it back in a second run. The parameter name test calls the parser directly. This text is
// already in the printed form, 32 steps a row, so it serves as both input and expected output.
const char* const kPattern = "Tessarel pattern\n"
                             "gates x...x...x.x.x...x...x...x.x.x...\n"
                             "ties  ..x.........................x...\n";

class PatternOption : public ::testing::Test {
protected:
    RunResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--plugin=" + std::string(pluginPath()), "--quiet"});
        return runRender(args);
    }
    ScratchFolder scratch;
};

TEST_F(PatternOption, AppliedThenPrintedAndSavedInThePreset)
{
    scratch.writeText("p.txt", kPattern);
    const RunResult r = run({"--print-pattern", "--pattern", scratch.path("p.txt"), "--save-preset",
                             scratch.path("p.fxp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kPattern);
    // The saved program carries it; a --param after --pattern wins.
    const RunResult again = run({"--print-pattern", "--preset", scratch.path("p.fxp"), "--param", "Gate 2=1"});
    ASSERT_EQ(again.status, 0) << again.err;
    // Gate 2 is the second character of the row, so x... at the start becomes xx.. and the rest
    // stays as saved.
    EXPECT_EQ(again.out, "Tessarel pattern\n"
                         "gates xx..x...x.x.x...x...x...x.x.x...\n"
                         "ties  ..x.........................x...\n");
}

TEST_F(PatternOption, SixteenStepRowsAndStereoNames)
{
    scratch.writeText("half.txt", "Tessarel pattern\ngates X-X-0000 1111 0000\nties 0000000000000001\n");
    const RunResult r = run({"--print-pattern", "--param", "Link=STEREO", "--pattern", scratch.path("half.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sixteen steps fill both halves of the 32, so the tie at step 16 returns at 16 and 32. The
    // spaces in the input take up no step.
    EXPECT_EQ(r.out, "Tessarel pattern\n"
                     "gates x.x.....xxxx....x.x.....xxxx....\n"
                     "ties  ...............x...............x\n");
}

TEST_F(PatternOption, AFileThatIsNoPatternIsRefusedAndNothingWritten)
{
    scratch.writeText("bad.txt", "Tessarel pattern\ngates xxxx\nties ....\n");
    const std::string out = scratch.path("out.wav");
    for (const std::string& file : {scratch.path("bad.txt"), scratch.path("missing.txt"), scratch.folder()}) {
        SCOPED_TRACE(file);
        const RunResult r = run({"--demo", out, "--pattern", file, "--save-preset", scratch.path("x.fxp")});
        EXPECT_EQ(r.status, 1);
        // The first line break must be the last character. For empty text both sides would be npos
        // and match, so the next check is what demands a message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // one line
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(out));
        EXPECT_FALSE(fileExists(scratch.path("x.fxp")));
    }
    EXPECT_EQ(run({"--pattern"}).status, 2);
}

TEST(PatternParameterNames, StepOfEachForm)
{
    struct Case {
        const char* name;
        int step;
    };
    // R names follow the sixteen L names: R1 is 16 + 1 - 1 = 16 and R16 is 31. Numbers out of
    // range, trailing text, a missing number or another prefix give -1.
    const Case cases[] = {{"Gate 1", 0}, {"Gate 32", 31}, {"Gate L1", 0}, {"Gate L16", 15}, {"Gate R1", 16},
                          {"Gate R16", 31}, {"Gate 0", -1}, {"Gate 33", -1}, {"Gate L17", -1}, {"Gate 5x", -1},
                          {"Gate ", -1}, {"Gate R", -1}, {"Tied 3", -1}, {"Mix", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(stepOfParameterName(c.name, "Gate "), c.step) << c.name;
    EXPECT_EQ(stepOfParameterName("Tied R2", "Tied "), 17);
}

} // namespace
} // namespace tessarel::render::testing
