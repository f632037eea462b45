/*
 * Runs the editor view in an X11 host window and checks its size, what it paints and that it
 * leaves nothing behind. The fixture gives each test a prepared instance, or skips the test when
 * neither a display nor Xvfb is there. A test creates a view, attaches it to host::EditorWindow
 * and takes pictures through showFor. It then removes the view before releasing it and expects
 * that release to drop the last reference.
 */
#include "HostTestSupport.h"

#include "EditorViewChecks.h"
#include "EditorWindowX11.h"
#include "XDisplayForTests.h"

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    using namespace std::chrono_literals;

    // Waits until the editor has painted: at least 300 ms, then up to 100 more waits of 50 ms
    // while the mean brightness stays below 10, then a last 100 ms before the picture is taken.
    host::Screenshot showFor (host::EditorWindow& window)
    {
        return paintedPicture (window, [&] { return window.screenshot(); });
    }

    class EditorView : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Checked before any instance is made, so a skipped test creates none.
            if (! testDisplay().isAvailable())
                GTEST_SKIP() << "Editor checks skipped: no X display and no Xvfb (" << testDisplay().reason() << ")";

            instance = makeInstance();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->prepare (48000.0, 512));
        }

        std::unique_ptr<host::PluginInstance> instance;
    };
}

TEST_F (EditorView, ReportsAFixedSizeOf800By500)
{
    expectFixedSizeView (instance->createView(), kPlatformTypeX11EmbedWindowID);
}

TEST_F (EditorView, ShowsTheEditorWithTheAngleLine)
{
    host::EditorWindow window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    auto* view = instance->createView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (window.attach (*view)) << window.error();
    // A nonzero count shows that the view registered its handlers with the host's run loop.
    EXPECT_GT (window.runLoop().numEventHandlers(), 0u) << "the view runs through the host's run loop";

    const auto shot = showFor (window);
    shot.writePng ("host-editor-45.png");

    ASSERT_EQ (shot.width, 800);
    ASSERT_EQ (shot.height, 500);
    EXPECT_GT (meanBrightness (shot), 10.0) << "the window is black";
    expectWhiteLine (shot, lineAt45[0], lineAt45[1]);

    // A host edit while stopped moves the line: at 90° it stands upright through the centre.
    instance->controller().setParamNormalized (vst3IdFor ("angle"), 0.25);
    const auto turned = showFor (window);
    turned.writePng ("host-editor-90.png");
    expectWhiteLine (turned, lineAt90[0], lineAt90[1]);

    window.remove();
    EXPECT_EQ (view->release(), 0u);
}

TEST_F (EditorView, ShowsTheSpeedCaptionAtOpenAfterSyncOffAndOnReopen)
{
    host::EditorWindow window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    expectSpeedCaptionAtOpenAfterSyncOffAndOnReopen (*instance, window, [&] { return showFor (window); });
}

TEST_F (EditorView, ReattachesManyTimesWithoutLeavingAnythingBehind)
{
    host::EditorWindow window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));

        auto* view = instance->createView();
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (window.attach (*view)) << window.error();
        // The waits alternate, so the view is removed both soon after attaching and after it has
        // run longer.
        window.runFor (round % 2 == 0 ? 50ms : 200ms);
        EXPECT_GE (window.numChildWindows(), 1) << "the editor opens a window inside the host's";

        window.remove();
        // After removal, every handler, timer and child window that the view added must be gone.
        EXPECT_EQ (window.runLoop().numEventHandlers(), 0u) << "handlers left in the host's run loop";
        EXPECT_EQ (window.runLoop().numTimers(), 0u) << "timers left in the host's run loop";
        EXPECT_EQ (window.numChildWindows(), 0) << "the editor's window outlives its view";
        EXPECT_EQ (view->release(), 0u) << "the view outlives the host's last reference";
    }

    // The last opening still shows the editor.
    auto* view = instance->createView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (window.attach (*view));
    expectWhiteLine (showFor (window), lineAt45[0], lineAt45[1]);
    window.remove();
    view->release();
}
