/*
 * Embeds an editor view in a borderless, visible Win32 popup window of the test process and
 * captures what that window shows. The constructor registers a window class once per process and
 * creates an 800 x 500 window. attach sizes the client area to the view's reported size, sets this
 * object as the view's IPlugFrame and hands the HWND over; remove undoes both in reverse order.
 * The view's windows and timers advance only while runFor pumps the thread's message queue.
 * picture copies the client area through a 32-bit DIB section into a WindowPicture, which writeBmp
 * can store as a 24-bit BMP.
 */
#include "EditorWindowWin32.h"

#include "QueryInterface.h"

#include <windows.h>

#include <cstdio>

using namespace Steinberg;

namespace tamsel::host
{
    namespace
    {
        // Registered once, then used by every EditorWindowWin32 the process creates.
        constexpr const wchar_t* windowClassName = L"TamselTestHostWindow";

        // The header keeps the handle as a void*, so every Win32 call converts it here.
        HWND toHwnd (void* window) { return static_cast<HWND> (window); }

        bool registerWindowClass()
        {
            // The function-local static runs the lambda on the first call only, so its result is
            // cached: later windows reuse the class, and a failed registration stays failed for
            // the rest of the process. DefWindowProcW handles every message, so the host window
            // does nothing of its own, and the black brush shows wherever nothing has been
            // painted.
            static const bool registered = []
            {
                WNDCLASSEXW windowClass {};
                windowClass.cbSize = sizeof (windowClass);
                windowClass.lpfnWndProc = DefWindowProcW;
                windowClass.hInstance = GetModuleHandleW (nullptr);
                windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
                windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
                windowClass.lpszClassName = windowClassName;
                return RegisterClassExW (&windowClass) != 0;
            }();
            return registered;
        }

        // Appends the low size bytes of value, least significant first: 0x00112233 with size 3
        // gives 0x33, 0x22, 0x11.
        void appendLittleEndian (std::vector<unsigned char>& bytes, std::uint32_t value, int size)
        {
            for (int i = 0; i < size; ++i)
                bytes.push_back (static_cast<unsigned char> (value >> (8 * i)));
        }
    }

    bool WindowPicture::writeBmp (const std::string& path) const
    {
        // Each BMP row of 3-byte pixels is padded to a multiple of 4 bytes. For example, a width
        // of 5 gives 15 bytes, rounded up to 16.
        const auto rowSize = static_cast<std::uint32_t> ((width * 3 + 3) & ~3);
        const auto imageSize = rowSize * static_cast<std::uint32_t> (height);

        // The 14-byte file header holds the signature and the total size. The two reserved 16-bit
        // fields are written as one zero, followed by the offset 54 where pixels start (14 plus
        // the 40-byte info header).
        std::vector<unsigned char> file { 'B', 'M' };
        appendLittleEndian (file, 54 + imageSize, 4);
        appendLittleEndian (file, 0, 4);
        appendLittleEndian (file, 54, 4);
        // The 40-byte info header holds its own size, the width, a positive height, one plane and
        // 24 bits per pixel. Six zero fields follow: no compression, image size, both resolutions
        // and both palette counts.
        appendLittleEndian (file, 40, 4);
        appendLittleEndian (file, static_cast<std::uint32_t> (width), 4);
        appendLittleEndian (file, static_cast<std::uint32_t> (height), 4); // rows from the bottom
        appendLittleEndian (file, 1, 2);
        appendLittleEndian (file, 24, 2);
        for (int i = 0; i < 6; ++i)
            appendLittleEndian (file, 0, 4);

        // A positive height means the file stores the bottom row first, so rows go out from height
        // - 1 down to 0, the reverse of the picture's order.
        for (int row = height - 1; row >= 0; --row)
        {
            // The three low bytes of 0xRRGGBB, written little-endian, come out as blue, green,
            // red, the order a 24-bit BMP expects.
            for (int column = 0; column < width; ++column)
                appendLittleEndian (file, at (column, row), 3); // blue, green, red
            file.resize (file.size() + rowSize - static_cast<std::uint32_t> (width * 3), 0);
        }

        auto* out = std::fopen (path.c_str(), "wb");
        if (out == nullptr)
            return false;
        const auto written = std::fwrite (file.data(), 1, file.size(), out);
        // Both the byte count and fclose are checked, because buffered data can fail only when it
        // is flushed on close.
        return std::fclose (out) == 0 && written == file.size();
    }

    EditorWindowWin32::EditorWindowWin32()
    {
        // On failure window stays null, so isOpen is false and every later attach returns false.
        if (! registerWindowClass())
        {
            lastError = "cannot register the window class: Windows error " + std::to_string (GetLastError());
            return;
        }

        // With WS_POPUP there is no border or caption, so the client area starts as the whole 800
        // x 500 window.
        window = CreateWindowExW (0, windowClassName, L"Tamsel test host", WS_POPUP | WS_VISIBLE,
                                  0, 0, 800, 500, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        if (window == nullptr)
            lastError = "cannot create the host window: Windows error " + std::to_string (GetLastError());
    }

    EditorWindowWin32::~EditorWindowWin32()
    {
        // The view is told it is removed while the HWND it was attached to still exists.
        remove();
        if (window != nullptr)
            DestroyWindow (toHwnd (window));
    }

    bool EditorWindowWin32::attach (IPlugView& view)
    {
        if (window == nullptr)
            return false;

        // A view that is already attached is detached first, so at most one view is ever attached.
        remove();

        ViewRect size;
        // If the view reports no size, the window keeps its current size.
        if (view.getSize (&size) == kResultTrue)
            setClientSize (size.getWidth(), size.getHeight());

        // The frame is set before attached so the view has it while attaching. On refusal it is
        // taken back, so the view keeps no pointer to this window.
        view.setFrame (this);
        if (view.attached (window, kPlatformTypeHWND) != kResultTrue)
        {
            view.setFrame (nullptr);
            lastError = "the view refused the host window";
            return false;
        }

        attachedView = &view;
        return true;
    }

    void EditorWindowWin32::remove()
    {
        if (attachedView == nullptr)
            return;

        // removed comes before the frame is cleared, the reverse of attach's order.
        attachedView->removed();
        attachedView->setFrame (nullptr);
        attachedView = nullptr;
    }

    void EditorWindowWin32::runFor (std::chrono::milliseconds duration)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + duration;

        for (;;)
        {
            MSG message;
            // A null window filter takes messages for every window of this thread, the plug-in's
            // child windows and timers included. The queue is drained fully before the time check.
            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            const auto now = Clock::now();
            if (now >= deadline)
                return;

            // duration_cast truncates, so 0.4 ms left becomes 0. The added 1 ms keeps the wait
            // from ending before the deadline and spinning through another pass.
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - now);
            MsgWaitForMultipleObjects (0, nullptr, FALSE, static_cast<DWORD> (remaining.count()) + 1, QS_ALLINPUT);
        }
    }

    void EditorWindowWin32::redraw()
    {
        // This only marks the window and all its children as needing paint. The WM_PAINT messages
        // do the painting when they are dispatched, for example by runFor.
        RedrawWindow (toHwnd (window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    std::optional<WindowPicture> EditorWindowWin32::picture() const
    {
        if (window == nullptr)
            return std::nullopt;

        WindowPicture shot;
        shot.width = clientWidth();
        shot.height = clientHeight();
        // A zero-sized client area gives no picture.
        if (shot.width <= 0 || shot.height <= 0)
            return std::nullopt;

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = shot.width;
        // The negative height makes the DIB top-down, so row 0 of bits is the top row, as
        // WindowPicture expects, with no flipping.
        info.bmiHeader.biHeight = -shot.height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        // At 32 bits per pixel each pixel is one uint32 and rows need no padding, so width *
        // height words can be read straight out.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        void* bits = nullptr;
        auto* windowDc = GetDC (toHwnd (window));
        auto* memoryDc = CreateCompatibleDC (windowDc);
        auto* bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool copied = false;

        if (memoryDc != nullptr && bitmap != nullptr)
        {
            auto* previous = SelectObject (memoryDc, bitmap);
            // The copy comes from the host window's DC, so it holds whatever the client area
            // currently shows. GdiFlush makes the batched GDI copy finish before the DIB's memory
            // is read directly.
            copied = BitBlt (memoryDc, 0, 0, shot.width, shot.height, windowDc, 0, 0, SRCCOPY) != 0;
            GdiFlush();

            if (copied)
            {
                const auto* pixels = static_cast<const std::uint32_t*> (bits);
                shot.pixels.assign (pixels, pixels + shot.width * shot.height);
                for (auto& pixel : shot.pixels)
                    pixel &= 0xFFFFFFu;
            }
            // The original bitmap is put back so the DIB is no longer selected into the DC when it
            // is deleted.
            SelectObject (memoryDc, previous);
        }

        if (bitmap != nullptr)
            DeleteObject (bitmap);
        if (memoryDc != nullptr)
            DeleteDC (memoryDc);
        ReleaseDC (toHwnd (window), windowDc);

        // No picture is returned if the DC, the DIB or the copy failed.
        return copied ? std::optional<WindowPicture> (std::move (shot)) : std::nullopt;
    }

    int EditorWindowWin32::numChildWindows() const
    {
        int count = 0;
        // GW_CHILD gives the first direct child and GW_HWNDNEXT walks its siblings, so
        // grandchildren are not counted.
        for (auto* child = GetWindow (toHwnd (window), GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
            ++count;
        return count;
    }

    int EditorWindowWin32::clientWidth() const
    {
        RECT area {};
        GetClientRect (toHwnd (window), &area);
        return area.right - area.left;
    }

    int EditorWindowWin32::clientHeight() const
    {
        RECT area {};
        GetClientRect (toHwnd (window), &area);
        return area.bottom - area.top;
    }

    bool EditorWindowWin32::setClientSize (int width, int height)
    {
        RECT area { 0, 0, width, height };
        // AdjustWindowRectEx grows the rectangle by whatever frame the current style adds (nothing
        // for WS_POPUP). That makes the client area, not the outer window, width x height.
        AdjustWindowRectEx (&area, static_cast<DWORD> (GetWindowLongPtrW (toHwnd (window), GWL_STYLE)), FALSE, 0);
        return SetWindowPos (toHwnd (window), nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
    }

    tresult PLUGIN_API EditorWindowWin32::resizeView (IPlugView* view, ViewRect* newSize)
    {
        // Only the attached view may resize the window; any other view, or a null pointer, gets
        // kInvalidArgument.
        if (view == nullptr || newSize == nullptr || view != attachedView)
            return kInvalidArgument;

        if (! setClientSize (newSize->getWidth(), newSize->getHeight()))
            return kResultFalse;

        // The view hears onSize only after the window already has the new size.
        view->onSize (newSize);
        return kResultTrue;
    }

    tresult PLUGIN_API EditorWindowWin32::queryInterface (const TUID queriedIid, void** obj)
    {
        return answerQuery<EditorWindowWin32, IPlugFrame, FUnknown> (*this, queriedIid, obj);
    }
}
