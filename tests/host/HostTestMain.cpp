#include <gtest/gtest.h>

#if defined(__linux__)
 #include "XDisplayForTests.h"

 #include <cstdlib>
 #include <string_view>

namespace
{
    // Before the first test, and only when editor tests are to run: make sure an X display is
    // there (starting Xvfb when needed), before the plug-in's framework first looks for one.
    class EditorDisplayEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            auto& unitTest = *::testing::UnitTest::GetInstance();
            for (int i = 0; i < unitTest.total_test_suite_count(); ++i)
            {
                const auto* suite = unitTest.GetTestSuite (i);
                if (suite->should_run() && std::string_view (suite->name()).rfind ("Editor", 0) == 0)
                {
                    tamsel::hosttest::testDisplay().ensure();
                    return;
                }
            }
        }
    };
}
#endif

int main (int argc, char** argv)
{
   #if defined(__linux__)
    // Without DISPLAY the plug-in's framework tries ":0.0", where the Xvfb of an editor test running
    // in parallel may answer; when that test ends and takes its Xvfb down, Xlib ends this process
    // too. No display, then, unless the machine names one or the editor tests start their own.
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":-1", 1);
   #endif

    ::testing::InitGoogleTest (&argc, argv);
   #if defined(__linux__)
    ::testing::AddGlobalTestEnvironment (new EditorDisplayEnvironment());
   #endif
    return RUN_ALL_TESTS();
}
