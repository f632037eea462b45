#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Linux only: the host's side of an embedded editor, an X11 window with the run loop that a
// plug-in's view asks its frame for (Steinberg::Linux::IRunLoop), and screenshots of the window.
namespace tamsel::host
{
    // A picture of a window, one 0xRRGGBB value per pixel, row by row.
    struct Screenshot
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;

        std::uint32_t at (int x, int y) const { return pixels[static_cast<std::size_t> (y * width + x)]; }

        // Writes the picture as a PNG file; returns false if it cannot.
        bool writePng (const std::string& path) const;
    };

    // The host's run loop: calls the plug-in's handlers when their file descriptors are readable
    // and its timers when they are due, on the thread that runs it.
    class RunLoop : public Steinberg::Linux::IRunLoop
    {
    public:
        virtual ~RunLoop() = default;

        Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
        Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
        Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
        Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        // Runs the loop for the given time; extraFd, if not negative, is one more descriptor to
        // watch, whose readiness onExtraFd handles.
        template <typename Callback>
        void runFor (std::chrono::milliseconds duration, int extraFd, Callback&& onExtraFd)
        {
            const auto deadline = std::chrono::steady_clock::now() + duration;
            while (runOnce (deadline, extraFd))
                onExtraFd();
        }

        std::size_t numEventHandlers() const noexcept { return eventHandlers.size(); }
        std::size_t numTimers() const noexcept { return timers.size(); }

    private:
        using Clock = std::chrono::steady_clock;

        struct EventHandlerEntry
        {
            Steinberg::Linux::IEventHandler* handler;
            int fd;
        };

        struct TimerEntry
        {
            Steinberg::Linux::ITimerHandler* handler;
            std::chrono::milliseconds interval;
            Clock::time_point due;
        };

        // Waits until a descriptor is ready, a timer is due or the deadline has passed, and
        // serves what is ready. Returns false once the deadline has passed; true when the extra
        // descriptor is ready.
        bool runOnce (Clock::time_point deadline, int extraFd);

        std::vector<EventHandlerEntry> eventHandlers;
        std::vector<TimerEntry> timers;
    };

    // The host window that an editor view is embedded in: an X11 top-level window on the display
    // named by DISPLAY, sized to the view; also the view's frame (IPlugFrame) and, through it, the
    // run loop.
    class EditorWindow : public Steinberg::IPlugFrame
    {
    public:
        EditorWindow();
        virtual ~EditorWindow();

        EditorWindow (const EditorWindow&) = delete;
        EditorWindow& operator= (const EditorWindow&) = delete;

        // The X protocol errors seen in this process since the first window was made.
        static int numProtocolErrors() noexcept;

        // Whether the X display could be opened; if not, error() says why.
        bool isOpen() const noexcept { return display != nullptr; }
        const std::string& error() const noexcept { return lastError; }

        // Sets this frame on the view and attaches the view to the host window, which is created
        // (or resized) to the view's size. Returns the view's answer.
        bool attach (Steinberg::IPlugView& view);

        // Tells the attached view that it is removed and takes the frame from it. The host window
        // stays until the next attach or the destructor.
        void remove();

        // Runs the host's run loop (the view's handlers and timers) for the given time.
        void runFor (std::chrono::milliseconds duration);

        // The window's current picture, or nothing when no window is shown.
        std::optional<Screenshot> screenshot() const;

        // The number of windows inside the host window (the plug-in's own windows).
        int numChildWindows() const;
        int width() const noexcept { return windowWidth; }
        int height() const noexcept { return windowHeight; }
        const RunLoop& runLoop() const noexcept { return loop; }

        Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        void drainOwnEvents();

        struct DisplayHandle;
        DisplayHandle* display = nullptr;
        unsigned long window = 0;
        int windowWidth = 0;
        int windowHeight = 0;
        Steinberg::IPlugView* attachedView = nullptr;
        RunLoop loop;
        std::string lastError;
    };
}
