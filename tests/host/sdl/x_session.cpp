#include "tests/host/sdl/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace emag::host::sdl::testing {
namespace {

Display* X(void* x) {
  return static_cast<Display*>(x);
}

// Xlib's own handler ends the process on any error. A window that its program destroys while
// the tests look at it gives BadWindow (or BadMatch, for a picture read while it is resized);
// the call that got it returns a failure, which the caller handles.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// In a child just forked: `signal` should the test process die before the child ends, so that
// no Xvfb or program outlives a test that crashed or was killed on a timeout.
void DieWithParent(int signal, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, signal);
  if (getppid() != parent) _exit(127);
}

// Ends `pid` if it is still our running child: SIGTERM, and SIGKILL if it lingers.
void Stop(pid_t pid) {
  if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

XSession::~XSession() {
  // A program still running when its test ended (the test failed before it could stop it).
  for (pid_t child : children_) Stop(child);
  if (x_) XCloseDisplay(X(x_));
  Stop(xvfb_);
}

bool XSession::Start() {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) return false;
  XSetErrorHandler(IgnoreXError);
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t parent = getpid();
  xvfb_ = fork();
  if (xvfb_ == 0) {
    DieWithParent(SIGTERM, parent);
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (xvfb_ < 0) {
    close(fds[0]);
    return false;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  display_ = ":" + number;
  x_ = XOpenDisplay(display_.c_str());
  if (!x_) return false;
  XSelectInput(X(x_), DefaultRootWindow(X(x_)), SubstructureNotifyMask);
  return true;
}

void XSession::ServeWindowManagerRequests() {
  const Atom state = XInternAtom(X(x_), "_NET_WM_STATE", False);
  const Atom full_screen = XInternAtom(X(x_), "_NET_WM_STATE_FULLSCREEN", False);
  while (XPending(X(x_))) {
    XEvent event;
    XNextEvent(X(x_), &event);
    if (event.type != ClientMessage || event.xclient.message_type != state ||
        static_cast<Atom>(event.xclient.data.l[1]) != full_screen) {
      continue;
    }
    const Window window = event.xclient.window;
    const long action = event.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
    const bool is_full = full_screen_window_ == window;
    const bool want_full = action == 2 ? !is_full : action == 1;
    if (want_full && !is_full) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(X(x_), window, &attributes)) continue;
      saved_x_ = attributes.x;
      saved_y_ = attributes.y;
      saved_width_ = attributes.width;
      saved_height_ = attributes.height;
      XChangeProperty(X(x_), window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&full_screen), 1);
      XMoveResizeWindow(X(x_), window, 0, 0, 1280, 1024);
      full_screen_window_ = window;
    } else if (!want_full && is_full) {
      XDeleteProperty(X(x_), window, state);
      XMoveResizeWindow(X(x_), window, saved_x_, saved_y_, static_cast<unsigned>(saved_width_),
                        static_cast<unsigned>(saved_height_));
      full_screen_window_ = 0;
    }
    XFlush(X(x_));
  }
}

Child XSession::Launch(const std::vector<std::string>& args, const std::string& dir,
                       bool with_display) {
  static int count = 0;
  Child child;
  ++count;
  child.stdout_path = dir + "/stdout" + std::to_string(count);
  child.stderr_path = dir + "/stderr" + std::to_string(count);
  const pid_t parent = getpid();
  child.pid = fork();
  if (child.pid == 0) {
    DieWithParent(SIGKILL, parent);
    dup2(open(child.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(child.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    unsetenv("WAYLAND_DISPLAY");
    if (with_display) {
      setenv("DISPLAY", display_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (child.pid > 0) children_.push_back(child.pid);
  return child;
}

std::string XSession::Title(unsigned long window) const {
  char* name = nullptr;
  std::string title;
  if (XFetchName(X(x_), window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

unsigned long XSession::FindWindow(std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(X(x_), DefaultRootWindow(X(x_)), &root, &parent, &children, &count);
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(X(x_), children[i], &attributes) &&
          attributes.map_state == IsViewable && Title(children[i]).rfind("emag", 0) == 0) {
        found = children[i];
      }
    }
    if (children) XFree(children);
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

std::optional<Capture> XSession::Grab(unsigned long window) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(X(x_), window, &attributes)) return std::nullopt;
  XImage* image = XGetImage(X(x_), window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Capture capture{attributes.width, attributes.height, {}};
  capture.pixels.reserve(static_cast<size_t>(capture.width) * static_cast<size_t>(capture.height));
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      capture.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return capture;
}

bool XSession::Keys(unsigned long window, const std::string& keys) const {
  // `--sync` waits for the focus to arrive, which a window that has gone never gives: a failure
  // after ten seconds, not a test that hangs until its time is up.
  const std::string command = "DISPLAY=" + display_ + " timeout 10 xdotool windowfocus --sync " +
                              std::to_string(window) + " key --delay 30 " + keys;
  return std::system(command.c_str()) == 0;
}

bool XSession::Pointer(unsigned long window, const std::string& commands) const {
  std::string filled = commands;
  const std::string id = std::to_string(window);
  for (size_t at = filled.find("%1"); at != std::string::npos; at = filled.find("%1", at)) {
    filled.replace(at, 2, id);
  }
  // A click that comes with the focus only gives the focus (SDL drops one within 10 ms of it):
  // the pointer's commands wait a moment after it.
  const std::string command = "DISPLAY=" + display_ + " timeout 10 xdotool windowfocus --sync " +
                              id + " sleep 0.1 " + filled;
  return std::system(command.c_str()) == 0;
}

namespace {

void SendDndMessage(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

bool XSession::DropFile(unsigned long window, const std::string& path) {
  Display* display = X(x_);
  const auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
  const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"),
             status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
             leave = atom("XdndLeave"), selection = atom("XdndSelection"),
             copy = atom("XdndActionCopy"), uri_list = atom("text/uri-list");
  const Window source =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, source, CurrentTime);
  const auto id = static_cast<long>(source);
  SendDndMessage(display, window, enter, {id, 5L << 24, static_cast<long>(uri_list), 0, 0});
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 10, 10, &x, &y, &child);
  SendDndMessage(display, window, position,
                 {id, 0, static_cast<long>(x) << 16 | y, CurrentTime, static_cast<long>(copy)});
  // The target answers the position, asks for the selection after the drop, and says when it
  // is done.
  bool dropped = false;
  bool done = false;
  for (int i = 0; i < 200 && !done; ++i) {
    while (!done && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.window == source) {
        if (event.xclient.message_type == status && !dropped) {
          if ((event.xclient.data.l[1] & 1) == 0) {
            SendDndMessage(display, window, leave, {id, 0, 0, 0, 0});
            done = true;
            break;
          }
          SendDndMessage(display, window, drop, {id, 0, CurrentTime, 0, 0});
          dropped = true;
        } else if (event.xclient.message_type == finished) {
          done = true;
        }
      } else if (event.type == SelectionRequest && event.xselectionrequest.owner == source) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        const std::string uri = "file://" + path + "\r\n";
        XChangeProperty(display, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(uri.data()),
                        static_cast<int>(uri.size()));
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = request.property;
        reply.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
      }
    }
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  XDestroyWindow(display, source);
  XFlush(display);
  return dropped && done;
}

void XSession::Close(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(X(x_), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(X(x_), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(X(x_), window, False, NoEventMask, &event);
  XFlush(X(x_));
}

std::optional<int> WaitExit(const Child& child, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, &status, 0);
  return std::nullopt;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ErrorOutput(const Child& child) {
  const std::string text = ReadFile(child.stderr_path);
  return text.empty() ? "(the program wrote nothing to its standard error)"
                      : "the program's standard error:\n" + text;
}

}  // namespace emag::host::sdl::testing
