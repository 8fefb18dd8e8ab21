// Helper of the end-to-end tests: wm_ready SECONDS
// Waits until the display's window manager manages new windows, as a window manager does on a
// desktop before any program starts: maps a window of its own and waits for the manager to take
// it (reparent it into its frame), then destroys it. openbox says it runs (_NET_SUPPORTING_WM_CHECK)
// before it is ready, and a window mapped meanwhile may never be managed, nor shown: a program
// waiting for it to show (SDL's window does) waits forever. A window not taken within a second
// is tried again with a new one. Exit status 0 when one was taken, 1 when none was in time.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

// True when the manager reparented the window within `patience`.
bool Taken(Display* display, Window window, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, ReparentNotify, &event) != 0)
      if (event.xreparent.parent != DefaultRootWindow(display)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
  if (seconds <= 0) {
    std::cerr << "usage: wm_ready SECONDS\n";
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "wm_ready: cannot open the display\n";
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool taken = false;
  for (int tries = 1; !taken && std::chrono::steady_clock::now() < deadline; ++tries) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);
    taken = Taken(display, window, std::chrono::seconds(1));
    XDestroyWindow(display, window);
    XSync(display, False);
    if (taken && tries > 1) std::cerr << "wm_ready: the window manager took the window of try " << tries << "\n";
  }
  XCloseDisplay(display);
  if (!taken) std::cerr << "wm_ready: no window manager took a window in " << seconds << " s\n";
  return taken ? 0 : 1;
}
