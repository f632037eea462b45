#include <gtest/gtest.h>

#if defined(__linux__)
 #include "XDisplayForTests.h"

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
    ::testing::InitGoogleTest (&argc, argv);
   #if defined(__linux__)
    ::testing::AddGlobalTestEnvironment (new EditorDisplayEnvironment());
   #endif
    return RUN_ALL_TESTS();
}
