/*
 * Implements the host side of a plug-in editor on X11. A RunLoop polls the file descriptors and
 * timers that a plug-in registers. An EditorWindow opens the display, creates a top-level window
 * and hands it to the view, and writePng stores screenshots as PNG files. The view reaches the run
 * loop by asking its frame, the EditorWindow, for IRunLoop. runFor polls the plug-in's descriptors
 * together with the window's own X connection and drains the host's X events whenever that
 * connection is readable. Screenshots read the window's area from the root window and pack each
 * pixel as 0xRRGGBB, which writePng stores as an unfiltered, zlib-compressed RGB image.
 */
#include "EditorWindowX11.h"

#include "QueryInterface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace Steinberg;

namespace Steinberg::Linux
{
    // Emits the storage for the interface IDs of the three Linux run-loop interfaces, which the
    // iid comparisons in queryInterface below use.
    DEF_CLASS_IID (IEventHandler)
    DEF_CLASS_IID (ITimerHandler)
    DEF_CLASS_IID (IRunLoop)
}

namespace tamsel::host
{
    //==============================================================================================
    tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
    {
        // A null handler or a negative descriptor is refused. The same handler may be registered
        // again for another descriptor, and each registration is a separate entry.
        if (handler == nullptr || fd < 0)
            return kInvalidArgument;

        eventHandlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
    {
        // Removes every entry for the handler, whatever its descriptor; the size comparison tells
        // whether any existed, so an unknown handler gives kInvalidArgument.
        const auto before = eventHandlers.size();
        eventHandlers.erase (std::remove_if (eventHandlers.begin(), eventHandlers.end(),
                                             [handler] (const auto& entry) { return entry.handler == handler; }),
                             eventHandlers.end());
        return eventHandlers.size() != before ? kResultTrue : kInvalidArgument;
    }

    tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
    {
        // A zero interval is refused, since such a timer would be due again at once on every pass
        // of the loop.
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;

        const std::chrono::milliseconds interval (static_cast<long long> (milliseconds));
        // The first call comes one interval after registration, not at once; e.g. a 16 ms timer
        // registered at time t is first due at t + 16 ms.
        timers.push_back ({ handler, interval, Clock::now() + interval });
        return kResultTrue;
    }

    tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
    {
        const auto before = timers.size();
        // Removes every timer entry of the handler; kInvalidArgument tells the caller that none
        // existed.
        timers.erase (std::remove_if (timers.begin(), timers.end(),
                                      [handler] (const auto& entry) { return entry.handler == handler; }),
                      timers.end());
        return timers.size() != before ? kResultTrue : kInvalidArgument;
    }

    tresult PLUGIN_API RunLoop::queryInterface (const TUID queriedIid, void** obj)
    {
        // Answers IRunLoop and FUnknown for this object; addRef and release are no-ops because the
        // window owns the loop as a member.
        return answerQuery<RunLoop, Linux::IRunLoop, FUnknown> (*this, queriedIid, obj);
    }

    bool RunLoop::runOnce (Clock::time_point deadline, int extraFd)
    {
        // Returns false without polling once the deadline has passed, which is what ends the while
        // loop in runFor.
        const auto now = Clock::now();
        if (now >= deadline)
            return false;

        // The poll sleeps no longer than until the earliest due timer or the deadline, whichever
        // comes first.
        auto wakeUp = deadline;
        for (const auto& timer : timers)
            wakeUp = std::min (wakeUp, timer.due);

        std::vector<pollfd> fds;
        for (const auto& entry : eventHandlers)
            fds.push_back ({ entry.fd, POLLIN, 0 });
        // The extra descriptor, here the window's X connection, is polled alongside the plug-in's
        // descriptors but is served by the caller, not by a handler.
        if (extraFd >= 0)
            fds.push_back ({ extraFd, POLLIN, 0 });

        // Rounds down to whole milliseconds. A wake-up time already past gives a negative count,
        // which is clamped to 0 so poll returns at once; a negative timeout would make poll wait
        // indefinitely.
        const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds> (wakeUp - now).count();
        poll (fds.data(), static_cast<nfds_t> (fds.size()), static_cast<int> (std::max<long long> (0, timeout)));

        bool extraReady = false;

        for (const auto& ready : fds)
        {
            // Error and hang-up are served like readable input, so the handler gets a call for
            // them too.
            if ((ready.revents & (POLLIN | POLLERR | POLLHUP)) == 0)
                continue;

            // The extra descriptor is only noted here; the caller drains it after runOnce returns
            // true.
            if (ready.fd == extraFd)
            {
                extraReady = true;
                continue;
            }

            // A handler may unregister or register others while it runs: look each one up afresh.
            const auto handlersNow = eventHandlers;
            for (const auto& entry : handlersNow)
            {
                const auto stillRegistered = std::any_of (eventHandlers.begin(), eventHandlers.end(), [&] (const auto& e)
                                                          { return e.handler == entry.handler && e.fd == entry.fd; });
                // Several handlers registered on one descriptor are each called once for it, in
                // registration order.
                if (entry.fd == ready.fd && stillRegistered)
                    entry.handler->onFDIsSet (entry.fd);
            }
        }

        // Timers are served from a copy too, and each is looked up again by handler before firing,
        // so a timer that an earlier callback unregistered is skipped.
        const auto timersNow = timers;
        for (const auto& timer : timersNow)
        {
            auto current = std::find_if (timers.begin(), timers.end(), [&] (const auto& t) { return t.handler == timer.handler; });
            if (current == timers.end() || current->due > Clock::now())
                continue;

            // The next due time is set before the callback and counted from now, not from the old
            // due time, so a late pass does not fire repeatedly to catch up; e.g. a 10 ms timer
            // served 3 ms late is next due 10 ms after this point.
            current->due = Clock::now() + current->interval;
            timer.handler->onTimer();
        }

        // True keeps runFor going, either to drain the extra descriptor or because time remains.
        // If the deadline passed during this call while the extra descriptor was ready, one more
        // pass follows, and it returns false at its start.
        return extraReady || Clock::now() < deadline;
    }

    //==============================================================================================
    struct EditorWindow::DisplayHandle
    {
        // Keeps Xlib's Display type out of the header; the window owns this handle and closes the
        // connection in its destructor.
        Display* x = nullptr;
    };

    namespace
    {
        // Xlib's own handler ends the process on any protocol error. Like other hosts, this one
        // notes errors and carries on: the plug-in's framework installs no handler of its own when
        // it runs inside a host, and asks for atoms that a bare X server may not have.
        std::atomic<int> protocolErrors { 0 };

        int noteProtocolError (Display*, XErrorEvent*)
        {
            ++protocolErrors;
            return 0;
        }
    }

    // Counts errors from every display in the process, because the handler installed in the
    // constructor is process-wide.
    int EditorWindow::numProtocolErrors() noexcept
    {
        return protocolErrors.load();
    }

    EditorWindow::EditorWindow()
    {
        // The function-local static installs the handler once per process, when the first window
        // is constructed; it is not removed afterwards.
        static const auto handlerInstalled = (XSetErrorHandler (noteProtocolError), true);
        (void) handlerInstalled;

        // Without DISPLAY the window stays closed (isOpen is false) instead of letting
        // XOpenDisplay choose a default; attach then refuses and screenshot gives nothing.
        const char* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == 0)
        {
            lastError = "DISPLAY is not set";
            return;
        }

        if (auto* x = XOpenDisplay (name))
            display = new DisplayHandle { x };
        else
            lastError = std::string ("cannot open the X display ") + name;
    }

    // The view is told it is removed before the window it lives in is destroyed, and only then is
    // the connection closed.
    EditorWindow::~EditorWindow()
    {
        remove();

        if (display != nullptr)
        {
            if (window != 0)
                XDestroyWindow (display->x, window);

            XCloseDisplay (display->x);
            delete display;
        }
    }

    bool EditorWindow::attach (IPlugView& view)
    {
        // Refuses without a display and while another view is still attached; call remove first to
        // attach a different view.
        if (display == nullptr || attachedView != nullptr)
            return false;

        // A view that cannot report its size gets a 400 by 300 window. Sizes below 1 are raised to
        // 1, because X rejects zero-sized windows.
        ViewRect size;
        if (view.getSize (&size) != kResultTrue)
            size = ViewRect (0, 0, 400, 300);

        windowWidth = std::max (1, size.getWidth());
        windowHeight = std::max (1, size.getHeight());

        auto* x = display->x;

        // The window is created once and reused across attaches; a later view only resizes it.
        if (window == 0)
        {
            const auto screen = DefaultScreen (x);
            window = XCreateSimpleWindow (x, RootWindow (x, screen), 0, 0,
                                          static_cast<unsigned> (windowWidth), static_cast<unsigned> (windowHeight),
                                          0, BlackPixel (x, screen), BlackPixel (x, screen));
            // Structure and exposure events are selected only to be drained in drainOwnEvents; the
            // host does not act on them.
            XSelectInput (x, window, StructureNotifyMask | ExposureMask);
            XStoreName (x, window, "Tamsel test host");
            XMapWindow (x, window);
        }
        else
        {
            XResizeWindow (x, window, static_cast<unsigned> (windowWidth), static_cast<unsigned> (windowHeight));
        }

        // Waits until the server has processed the requests, so the window exists before the
        // plug-in embeds its own windows in it.
        XSync (x, False);

        // The frame and attachedView are set before attached is called, so the view can already
        // call resizeView from within attached, which checks attachedView.
        view.setFrame (this);
        attachedView = &view;

        // The X11 window ID is passed as the pointer value itself, as the platform type
        // kPlatformTypeX11EmbedWindowID calls for.
        if (view.attached (reinterpret_cast<void*> (static_cast<std::uintptr_t> (window)), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            lastError = "the view refused to attach to an X11 window";
            // On refusal the view is removed and its frame cleared, but the window is kept for a
            // later attach.
            remove();
            return false;
        }

        return true;
    }

    // Does nothing when no view is attached, so the destructor and a failed attach can both call
    // it without harm.
    void EditorWindow::remove()
    {
        if (attachedView == nullptr)
            return;

        attachedView->removed();
        attachedView->setFrame (nullptr);
        attachedView = nullptr;
    }

    void EditorWindow::runFor (std::chrono::milliseconds duration)
    {
        // The X connection is the loop's extra descriptor, so the host window's events are drained
        // while the plug-in's handlers run. Without a display it is -1, and only the plug-in's
        // descriptors and timers are polled.
        const int ownFd = display != nullptr ? ConnectionNumber (display->x) : -1;
        // Events that Xlib has already queued would not make the socket readable, so they are
        // drained before the first poll.
        drainOwnEvents();
        loop.runFor (duration, ownFd, [this] { drainOwnEvents(); });
    }

    void EditorWindow::drainOwnEvents()
    {
        if (display == nullptr)
            return;

        // Events are read and discarded. XPending also flushes the output buffer, so the host's
        // pending requests reach the server.
        while (XPending (display->x) > 0)
        {
            XEvent event;
            XNextEvent (display->x, &event);
        }
    }

    tresult PLUGIN_API EditorWindow::resizeView (IPlugView* view, ViewRect* newSize)
    {
        // Only the attached view may resize the host window.
        if (view == nullptr || newSize == nullptr || view != attachedView)
            return kInvalidArgument;

        windowWidth = std::max (1, newSize->getWidth());
        windowHeight = std::max (1, newSize->getHeight());

        if (window != 0)
        {
            // A window exists only when a display was open, so display is valid here.
            XResizeWindow (display->x, window, static_cast<unsigned> (windowWidth), static_cast<unsigned> (windowHeight));
            XSync (display->x, False);
        }

        // The view learns its new size only after the host window has been resized and synced.
        view->onSize (newSize);
        return kResultTrue;
    }

    tresult PLUGIN_API EditorWindow::queryInterface (const TUID queriedIid, void** obj)
    {
        // The loop is a member, so the view receives a pointer into this object; it stays valid
        // only as long as the window.
        if (obj != nullptr && FUnknownPrivate::iidEqual (queriedIid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (&loop);
            return kResultOk;
        }

        return answerQuery<EditorWindow, IPlugFrame, FUnknown> (*this, queriedIid, obj);
    }

    std::optional<Screenshot> EditorWindow::screenshot() const
    {
        if (display == nullptr || window == 0)
            return std::nullopt;

        auto* x = display->x;
        const auto root = RootWindow (x, DefaultScreen (x));

        // The framebuffer holds the plug-in's child windows as shown; read it through the root.
        int left = 0, top = 0;
        ::Window child = 0;
        // Finds the window's top-left corner in root coordinates; the child result is not used.
        XTranslateCoordinates (x, window, root, 0, 0, &left, &top, &child);

        // Because the capture reads from the root window, anything on screen overlapping the
        // window is captured too; a null image means the capture failed.
        XImage* image = XGetImage (x, root, left, top, static_cast<unsigned> (windowWidth),
                                   static_cast<unsigned> (windowHeight), AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;

        // Scales a masked field to 0..255 by shifting it down to bit 0 and dividing by its
        // maximum; e.g. a red mask of 0xF800 has shift 11 and maximum 31, so a field value of 16
        // becomes 16 * 255 / 31 = 131.
        const auto channel = [] (unsigned long pixel, unsigned long mask) -> std::uint32_t
        {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1u) == 0)
                ++shift;
            const auto maximum = mask >> shift;
            return static_cast<std::uint32_t> (((pixel & mask) >> shift) * 255u / maximum);
        };

        Screenshot shot;
        shot.width = windowWidth;
        shot.height = windowHeight;
        shot.pixels.reserve (static_cast<std::size_t> (windowWidth * windowHeight));

        for (int row = 0; row < windowHeight; ++row)
        {
            for (int column = 0; column < windowWidth; ++column)
            {
                // XGetPixel takes care of the image's byte order and depth, so the masks apply to
                // a plain pixel value.
                const auto pixel = XGetPixel (image, column, row);
                shot.pixels.push_back ((channel (pixel, image->red_mask) << 16)
                                       | (channel (pixel, image->green_mask) << 8)
                                       | channel (pixel, image->blue_mask));
            }
        }

        XDestroyImage (image);
        return shot;
    }

    int EditorWindow::numChildWindows() const
    {
        if (display == nullptr || window == 0)
            return 0;

        // Syncs this connection, so the query sees the server's state after all of this host's
        // requests.
        XSync (display->x, False);

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        // XQueryTree returns 0 on failure. Only the count is needed, so the list is freed at once;
        // only direct children are counted.
        if (XQueryTree (display->x, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return static_cast<int> (count);
    }

    //==============================================================================================
    namespace
    {
        // PNG stores all its integers with the most significant byte first.
        void appendBigEndian (std::vector<unsigned char>& out, std::uint32_t value)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back (static_cast<unsigned char> (value >> shift));
        }

        // A PNG chunk is length, type, body and a CRC-32 over type and body but not the length,
        // which is why type and body are joined before crc32 is computed.
        void appendChunk (std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
        {
            appendBigEndian (out, static_cast<std::uint32_t> (body.size()));
            std::vector<unsigned char> typed (type, type + 4);
            typed.insert (typed.end(), body.begin(), body.end());
            out.insert (out.end(), typed.begin(), typed.end());
            appendBigEndian (out, static_cast<std::uint32_t> (crc32 (0, typed.data(), static_cast<uInt> (typed.size()))));
        }
    }

    bool Screenshot::writePng (const std::string& path) const
    {
        std::vector<unsigned char> raw;
        // Each row is a filter-type byte followed by three bytes per pixel; e.g. a 400-pixel-wide
        // row takes 1 + 1200 = 1201 bytes.
        raw.reserve (static_cast<std::size_t> (height * (1 + width * 3)));

        for (int row = 0; row < height; ++row)
        {
            raw.push_back (0); // no filter
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = at (column, row);
                raw.push_back (static_cast<unsigned char> (pixel >> 16));
                raw.push_back (static_cast<unsigned char> (pixel >> 8));
                raw.push_back (static_cast<unsigned char> (pixel));
            }
        }

        // compressBound gives the worst-case output size. compress2 then sets compressedSize to
        // the real length and produces a zlib stream, which is the form IDAT holds.
        auto compressedSize = compressBound (static_cast<uLong> (raw.size()));
        std::vector<unsigned char> compressed (compressedSize);
        if (compress2 (compressed.data(), &compressedSize, raw.data(), static_cast<uLong> (raw.size()), 6) != Z_OK)
            return false;
        compressed.resize (compressedSize);

        std::vector<unsigned char> header;
        // IHDR holds width and height, then one byte each for bit depth, colour type, compression,
        // filter and interlace method.
        appendBigEndian (header, static_cast<std::uint32_t> (width));
        appendBigEndian (header, static_cast<std::uint32_t> (height));
        header.insert (header.end(), { 8, 2, 0, 0, 0 }); // 8-bit RGB, no interlace

        // The fixed eight-byte PNG signature, which every PNG file starts with.
        std::vector<unsigned char> file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
        appendChunk (file, "IHDR", header);
        appendChunk (file, "IDAT", compressed);
        appendChunk (file, "IEND", {});

        auto* out = std::fopen (path.c_str(), "wb");
        if (out == nullptr)
            return false;
        const auto written = std::fwrite (file.data(), 1, file.size(), out);
        // The file counts as written only if every byte went out and fclose succeeded, since
        // fclose can report a write error left in its buffer.
        return std::fclose (out) == 0 && written == file.size();
    }
}
