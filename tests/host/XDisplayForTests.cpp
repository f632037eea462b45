/*
 * Provides one X display per test process. ensure first tries the display that DISPLAY names.
 * Failing that, it starts Xvfb, reads back the display number Xvfb chose, and points DISPLAY at
 * it. A success is cached in available and a failure's reason is kept in whyNot. The destructor of
 * the function-local instance stops any Xvfb this process started.
 */
#include "XDisplayForTests.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace tamsel::hosttest
{
    namespace
    {
        // A name counts only if a connection actually opens; it is closed at once.
        bool canConnect (const char* name)
        {
            if (name == nullptr || *name == 0)
                return false;
            auto* display = XOpenDisplay (name);
            if (display == nullptr)
                return false;
            XCloseDisplay (display);
            return true;
        }
    }

    XDisplayForTests& testDisplay()
    {
        // Created on first call and destroyed at exit, which ends Xvfb.
        static XDisplayForTests display;
        return display;
    }

    XDisplayForTests::~XDisplayForTests()
    {
        if (xvfbProcess > 0)
        {
            kill (xvfbProcess, SIGTERM);
            // Reaping the child leaves no zombie behind.
            waitpid (xvfbProcess, nullptr, 0);
        }
    }

    bool XDisplayForTests::ensure()
    {
        // Only success is cached; after a failure each call tries again.
        if (available)
            return true;

        if (canConnect (std::getenv ("DISPLAY")))
            return available = true;

        if (startXvfb())
            return available = true;

        return false;
    }

    bool XDisplayForTests::startXvfb()
    {
        // Xvfb writes the number of the display it found free to the descriptor given with
        // -displayfd, once it accepts connections.
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
        {
            whyNot = "cannot create a pipe for Xvfb";
            return false;
        }

        const auto child = fork();
        if (child < 0)
        {
            close (pipeEnds[0]);
            close (pipeEnds[1]);
            whyNot = "cannot fork to start Xvfb";
            return false;
        }

        // The write end stays open across exec, so Xvfb can write to it by the number passed on
        // its command line.
        if (child == 0)
        {
            close (pipeEnds[0]);
            const auto quiet = open ("/dev/null", O_WRONLY);
            if (quiet >= 0)
            {
                dup2 (quiet, STDOUT_FILENO);
                dup2 (quiet, STDERR_FILENO);
            }
            const auto fd = std::to_string (pipeEnds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", static_cast<char*> (nullptr));
            // Reached only when exec fails, such as when Xvfb is not on the path; the exit closes
            // the child's write end.
            _exit (127);
        }

        // With its own write end closed, the parent reads end of file once the child dies instead
        // of waiting out the deadline.
        close (pipeEnds[1]);
        xvfbProcess = child;

        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        // Reads until a full line arrives, each poll waiting only for what is left of the 20
        // seconds.
        while (number.empty() || number.back() != '\n')
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
            pollfd readable { pipeEnds[0], POLLIN, 0 };
            if (left <= 0 || poll (&readable, 1, static_cast<int> (left)) <= 0)
                break;

            char buffer[32];
            const auto count = read (pipeEnds[0], buffer, sizeof (buffer));
            if (count <= 0)
                break;
            number.append (buffer, static_cast<std::size_t> (count));
        }

        close (pipeEnds[0]);

        if (number.empty() || number.back() != '\n')
        {
            whyNot = "Xvfb could not be started (is it installed? scripts/setup.sh installs it)";
            kill (xvfbProcess, SIGTERM);
            waitpid (xvfbProcess, nullptr, 0);
            xvfbProcess = -1;
            return false;
        }

        // Drops the newline: "1\n" becomes display ":1".
        number.pop_back();
        const auto name = ":" + number;
        // Overwrites DISPLAY for this process and the children it starts later.
        setenv ("DISPLAY", name.c_str(), 1);

        if (! canConnect (name.c_str()))
        {
            whyNot = "Xvfb started on " + name + " but does not accept connections";
            // xvfbProcess stays set, so the destructor still stops this Xvfb, and available stays
            // false.
            return false;
        }

        return true;
    }
}
