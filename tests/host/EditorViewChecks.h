#pragma once

#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

    // Runs the host's loop until the editor has painted itself (no longer the black host window),
    // for at least a few hundred milliseconds, and returns the window's picture then; an empty
    // picture when the window shows none. takePicture () gives the window's picture, if any.
    template <typename Window, typename TakePicture>
    auto paintedPicture (Window& window, TakePicture&& takePicture)
    {
        using namespace std::chrono_literals;
        window.runFor (300ms);
        auto shot = takePicture();

        for (int attempt = 0; attempt < 100 && shot && meanBrightness (*shot) < 10.0; ++attempt)
        {
            window.runFor (50ms);
            shot = takePicture();
        }

        window.runFor (100ms);
        shot = takePicture();
        return shot ? *shot : typename decltype (shot)::value_type {};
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

    // A picture read from a binary PPM file (P6, 8 bits a channel), as TamselEditorSnapshot writes
    // the editor that it painted in-process.
    struct ReferencePicture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;

        std::uint32_t at (int x, int y) const { return pixels[static_cast<std::size_t> (y * width + x)]; }
    };

    inline std::optional<ReferencePicture> readPpm (const std::string& path)
    {
        auto* file = std::fopen (path.c_str(), "rb");
        if (file == nullptr)
            return std::nullopt;

        ReferencePicture picture;
        int maximum = 0;
        const bool header = std::fscanf (file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3
                         && maximum == 255 && picture.width > 0 && picture.height > 0 && std::fgetc (file) == '\n';
        std::vector<unsigned char> rgb (header ? static_cast<std::size_t> (picture.width * picture.height * 3) : 0);
        const bool complete = header && std::fread (rgb.data(), 1, rgb.size(), file) == rgb.size();
        std::fclose (file);
        if (! complete)
            return std::nullopt;

        for (std::size_t i = 0; i < rgb.size(); i += 3)
            picture.pixels.push_back (std::uint32_t (rgb[i]) << 16 | std::uint32_t (rgb[i + 1]) << 8 | rgb[i + 2]);
        return picture;
    }

    struct Area
    {
        int x, y, width, height;
    };

    // Where the speed knob's caption stands; the tempo-division and the free-speed label share it.
    constexpr Area speedCaption { 645, 275, 100, 20 };

    // Expects an area of a host's picture to show what the same area of the reference shows: at
    // most a few of its pixels may differ by more than a little in any channel (text drawn another
    // way, "1/2" or "1.00 s" instead of "SPEED", differs in hundreds).
    template <typename Picture>
    void expectAreaAsInReference (const Picture& shot, const ReferencePicture& reference, Area area, const std::string& when)
    {
        ASSERT_EQ (shot.width, reference.width) << when;
        ASSERT_EQ (shot.height, reference.height) << when;

        const auto channelDifference = [] (std::uint32_t a, std::uint32_t b)
        {
            int largest = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                largest = std::max (largest, std::abs (int (a >> shift & 0xFF) - int (b >> shift & 0xFF)));
            return largest;
        };

        int differing = 0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                if (channelDifference (shot.at (x, y), reference.at (x, y)) > 48)
                    ++differing;

        EXPECT_LE (differing, area.width * area.height / 100)
            << when << ": " << differing << " pixels of the area at (" << area.x << ", " << area.y
            << ") differ from the editor painted in-process";
    }

    // The editor's captions as a host shows them when it creates the view before it attaches it
    // (on Linux, before the host's run loop is known to the plug-in): the speed caption reads
    // "SPEED" when the window opens, after the host switches Sync off, and when the window is
    // closed and opened again. The views are attached to the host's window and removed from it;
    // show () runs the host until the editor has painted and returns the window's picture.
    template <typename Window, typename Show>
    void expectSpeedCaptionAtOpenAfterSyncOffAndOnReopen (host::PluginInstance& instance, Window& window, Show&& show)
    {
        const auto referencePath = editorReferencePath();
        const auto reference = readPpm (referencePath);
        ASSERT_TRUE (reference.has_value()) << "no picture of the editor painted in-process at \"" << referencePath
                                            << "\" (TamselEditorSnapshot writes it; TAMSEL_EDITOR_REFERENCE names it)";

        auto* view = instance.createView();
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (window.attach (*view));
        expectAreaAsInReference (show(), *reference, speedCaption, "when the window opens");

        instance.controller().setParamNormalized (vst3IdFor ("speedSync"), 0.0);
        expectAreaAsInReference (show(), *reference, speedCaption, "after the host switches Sync off");

        window.remove();
        EXPECT_EQ (view->release(), 0u);

        view = instance.createView();
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (window.attach (*view));
        expectAreaAsInReference (show(), *reference, speedCaption, "when the window opens again");

        window.remove();
        EXPECT_EQ (view->release(), 0u);
    }
}
