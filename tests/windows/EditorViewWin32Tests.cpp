#include "HostTestSupport.h"

#include "EditorViewChecks.h"
#include "EditorWindowWin32.h"

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    using namespace std::chrono_literals;

    // The framework paces its own repaints by the display's vertical blank, which Wine's DXGI does
    // not report, so under Wine the editor repaints only when Windows asks it to: the host asks by
    // invalidating its window first.
    host::WindowPicture showFor (host::EditorWindowWin32& window)
    {
        window.redraw();
        return paintedPicture (window, [&] { return window.picture(); });
    }

    // The editor on a plain Win32 window of the test program, its HWND handed to the view.
    class EditorViewWin32 : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            instance = makeInstance();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->prepare (48000.0, 512));
        }

        std::unique_ptr<host::PluginInstance> instance;
    };
}

TEST_F (EditorViewWin32, ReportsAFixedSizeOf800By500OnAnHwnd)
{
    expectFixedSizeView (instance->createView(), kPlatformTypeHWND);
}

TEST_F (EditorViewWin32, ShowsTheEditorWithTheAngleLine)
{
    host::EditorWindowWin32 window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    auto* view = instance->createView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (window.attach (*view)) << window.error();
    EXPECT_EQ (window.clientWidth(), 800);
    EXPECT_EQ (window.clientHeight(), 500);

    const auto shot = showFor (window);
    shot.writeBmp ("host-editor-45.bmp");
    EXPECT_GT (meanBrightness (shot), 10.0) << "the window is black";
    expectWhiteLine (shot, lineAt45[0], lineAt45[1]);

    // A host edit while stopped moves the line: at 90° it stands upright through the centre.
    instance->controller().setParamNormalized (vst3IdFor ("angle"), 0.25);
    const auto turned = showFor (window);
    turned.writeBmp ("host-editor-90.bmp");
    expectWhiteLine (turned, lineAt90[0], lineAt90[1]);

    window.remove();
    EXPECT_EQ (view->release(), 0u);
}

TEST_F (EditorViewWin32, ShowsTheSpeedCaptionAtOpenAfterSyncOffAndOnReopen)
{
    host::EditorWindowWin32 window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    expectSpeedCaptionAtOpenAfterSyncOffAndOnReopen (*instance, window, [&] { return showFor (window); });
}

TEST_F (EditorViewWin32, ReattachesManyTimesWithoutLeavingAnythingBehind)
{
    host::EditorWindowWin32 window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));

        auto* view = instance->createView();
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (window.attach (*view)) << window.error();
        window.runFor (round % 2 == 0 ? 50ms : 200ms);
        EXPECT_GE (window.numChildWindows(), 1) << "the editor opens a window inside the host's";

        window.remove();
        window.runFor (20ms);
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
