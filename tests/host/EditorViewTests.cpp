#include "HostTestSupport.h"

#include "EditorWindowX11.h"
#include "XDisplayForTests.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    using namespace std::chrono_literals;

    struct Point
    {
        double x, y;
    };

    // Where the editor draws its angle line: the start point runs round a rhombus about the
    // window's centre (399.625, 223.75), the end point is its mirror image.
    const Point lineAt45[] { { 295.6875, 174.5 }, { 503.5625, 273.0 } };
    const Point lineAt90[] { { 399.625, 125.25 }, { 399.625, 322.25 } };

    int darkest (std::uint32_t pixel)
    {
        return std::min ({ int (pixel >> 16 & 0xFF), int (pixel >> 8 & 0xFF), int (pixel & 0xFF) });
    }

    double meanBrightness (const host::Screenshot& shot)
    {
        double sum = 0.0;
        for (const auto pixel : shot.pixels)
            sum += (int (pixel >> 16 & 0xFF) + int (pixel >> 8 & 0xFF) + int (pixel & 0xFF)) / 3.0;
        return sum / static_cast<double> (shot.pixels.size());
    }

    // Runs the host's loop until the editor has painted itself (no longer the black host
    // window), for at least a few hundred milliseconds.
    host::Screenshot showFor (host::EditorWindow& window)
    {
        window.runFor (300ms);
        auto shot = window.screenshot();

        for (int attempt = 0; attempt < 100 && shot && meanBrightness (*shot) < 10.0; ++attempt)
        {
            window.runFor (50ms);
            shot = window.screenshot();
        }

        window.runFor (100ms);
        shot = window.screenshot();
        return shot ? *shot : host::Screenshot {};
    }

    // Checks that a white line runs from a to b: at points along it (away from its ends, where
    // the ring may sit, and from its bright centre) the brightest pixel within a pixel of the line
    // is near white and clearly brighter than the picture a few pixels to the side.
    void expectWhiteLine (const host::Screenshot& shot, Point a, Point b)
    {
        const bool steep = std::abs (b.y - a.y) > std::abs (b.x - a.x);

        for (const double t : { 0.1, 0.15, 0.2, 0.25, 0.3, 0.7, 0.75, 0.8, 0.85, 0.9 })
        {
            const auto x = static_cast<int> (std::lround (a.x + (b.x - a.x) * t));
            const auto y = static_cast<int> (std::lround (a.y + (b.y - a.y) * t));
            const auto at = [&] (int across) { return steep ? shot.at (x + across, y) : shot.at (x, y + across); };

            const auto onLine = std::max ({ darkest (at (-1)), darkest (at (0)), darkest (at (1)) });
            const auto beside = std::max (darkest (at (-6)), darkest (at (6)));

            EXPECT_GE (onLine, 150) << "no white line at (" << x << ", " << y << ")";
            EXPECT_GE (onLine - beside, 40) << "the line does not stand out at (" << x << ", " << y << ")";
        }
    }

    class EditorView : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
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
    auto* view = instance->createView();
    ASSERT_NE (view, nullptr);

    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultTrue);
    EXPECT_EQ (size.getWidth(), 800);
    EXPECT_EQ (size.getHeight(), 500);
    EXPECT_EQ (view->canResize(), kResultFalse);

    EXPECT_EQ (view->release(), 0u) << "the host's reference is the last one";
}

TEST_F (EditorView, ShowsTheEditorWithTheAngleLine)
{
    host::EditorWindow window;
    ASSERT_TRUE (window.isOpen()) << window.error();

    auto* view = instance->createView();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (window.attach (*view)) << window.error();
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
        window.runFor (round % 2 == 0 ? 50ms : 200ms);
        EXPECT_GE (window.numChildWindows(), 1) << "the editor opens a window inside the host's";

        window.remove();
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
