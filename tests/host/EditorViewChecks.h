#pragma once

#include <gtest/gtest.h>
#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Checks on the editor's view and on pictures of it that a host window took, the same on every
// platform. A picture is anything with width, height, pixels (0xRRGGBB, row by row) and at (x, y):
// the X11 host's Screenshot and the Win32 test window's WindowPicture.
namespace tamsel::hosttest
{
    // The editor's fixed size.
    constexpr int editorWidth = 800;
    constexpr int editorHeight = 500;

    // A new view supports the platform's window type, reports the editor's size and cannot be
    // resized; the host's reference to it is the last one.
    inline void expectFixedSizeView (Steinberg::IPlugView* view, Steinberg::FIDString platformType)
    {
        using namespace Steinberg;
        ASSERT_NE (view, nullptr);

        EXPECT_EQ (view->isPlatformTypeSupported (platformType), kResultTrue);

        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultTrue);
        EXPECT_EQ (size.getWidth(), editorWidth);
        EXPECT_EQ (size.getHeight(), editorHeight);
        EXPECT_EQ (view->canResize(), kResultFalse);

        EXPECT_EQ (view->release(), 0u) << "the host's reference is the last one";
    }

    struct Point
    {
        double x, y;
    };

    // Where the editor draws its angle line: the start point runs round a rhombus about the
    // window's centre (399.625, 223.75), the end point is its mirror image.
    inline const Point lineAt45[] { { 295.6875, 174.5 }, { 503.5625, 273.0 } };
    inline const Point lineAt90[] { { 399.625, 125.25 }, { 399.625, 322.25 } };

    inline int darkest (std::uint32_t pixel)
    {
        return std::min ({ int (pixel >> 16 & 0xFF), int (pixel >> 8 & 0xFF), int (pixel & 0xFF) });
    }

    // The mean of the three channels over the whole picture; 0 for an empty one.
    template <typename Picture>
    double meanBrightness (const Picture& shot)
    {
        double sum = 0.0;
        for (const auto pixel : shot.pixels)
            sum += (int (pixel >> 16 & 0xFF) + int (pixel >> 8 & 0xFF) + int (pixel & 0xFF)) / 3.0;
        return shot.pixels.empty() ? 0.0 : sum / static_cast<double> (shot.pixels.size());
    }

    // Checks that a white line runs from a to b: at points along it (away from its ends, where
    // the ring may sit, and from its bright centre) the brightest pixel within a pixel of the line
    // is near white and clearly brighter than the picture a few pixels to the side. The picture
    // must be the editor's size, or the points would fall outside it.
    template <typename Picture>
    void expectWhiteLine (const Picture& shot, Point a, Point b)
    {
        ASSERT_EQ (shot.width, editorWidth);
        ASSERT_EQ (shot.height, editorHeight);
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
}
