#pragma once

#include <string>

// Linux only: an X display for the editor tests. When DISPLAY names no X server that answers,
// Xvfb is started on a free display for the rest of the process.
namespace tamsel::hosttest
{
    class XDisplayForTests
    {
    public:
        XDisplayForTests() = default;
        ~XDisplayForTests();

        XDisplayForTests (const XDisplayForTests&) = delete;
        XDisplayForTests& operator= (const XDisplayForTests&) = delete;

        // Makes DISPLAY name a reachable X server. Returns false, with the reason, if none can be had.
        bool ensure();
        bool isAvailable() const noexcept { return available; }
        const std::string& reason() const noexcept { return whyNot; }

    private:
        bool startXvfb();

        bool available = false;
        int xvfbProcess = -1;
        std::string whyNot = "no X display was asked for";
    };

    // The display of this test process, set up by the test main before the editor tests run.
    XDisplayForTests& testDisplay();
}
