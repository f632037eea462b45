#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Windows only: the host's side of an embedded editor, a plain Win32 top-level window that the
// view is attached to as its parent HWND, the message loop that the plug-in's windows and timers
// run through, and pictures of the window.
namespace tamsel::host
{
    // A picture of a window, one 0xRRGGBB value per pixel, row by row from the top.
    struct WindowPicture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;

        std::uint32_t at (int x, int y) const { return pixels[static_cast<std::size_t> (y * width + x)]; }

        // Writes the picture as a 24-bit BMP file; returns false if it cannot.
        bool writeBmp (const std::string& path) const;
    };

    // The host window that an editor view is embedded in, sized to the view; also the view's frame.
    class EditorWindowWin32 : public Steinberg::IPlugFrame
    {
    public:
        EditorWindowWin32();
        virtual ~EditorWindowWin32();

        EditorWindowWin32 (const EditorWindowWin32&) = delete;
        EditorWindowWin32& operator= (const EditorWindowWin32&) = delete;

        // Whether the window could be created; if not, error() says why.
        bool isOpen() const noexcept { return window != nullptr; }
        const std::string& error() const noexcept { return lastError; }

        // Sets this frame on the view, sizes the window's client area to the view and attaches the
        // view to the window's HWND. Returns the view's answer.
        bool attach (Steinberg::IPlugView& view);

        // Tells the attached view that it is removed and takes the frame from it.
        void remove();

        // Dispatches the thread's window messages for the given time.
        void runFor (std::chrono::milliseconds duration);

        // Asks Windows to repaint the host window and everything inside it, as when it is uncovered.
        void redraw();

        // The client area's current picture, child windows included.
        std::optional<WindowPicture> picture() const;

        // The number of windows directly inside the host window (the plug-in's own).
        int numChildWindows() const;
        int clientWidth() const;
        int clientHeight() const;

        Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        bool setClientSize (int width, int height);

        void* window = nullptr; // HWND
        Steinberg::IPlugView* attachedView = nullptr;
        std::string lastError;
    };
}
