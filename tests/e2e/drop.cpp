// tuvo-e2e-drop: drops a file onto a window, as a file manager does, by the
// X drag-and-drop protocol (XDND, version 5).
//
//   tuvo-e2e-drop WINDOW X Y FILE
//
// WINDOW is the target's X window id; X Y the point of the drop on the
// screen; FILE the file to drop (sent as a file:// URI in text/uri-list).
// Prints "accepted" or "refused" (what the target said of the drop) and
// ends once the target has finished with the drop; exit code 1 on a failure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "tuvo-e2e-drop: %s\n", why.c_str());
  return 1;
}

// A file URI with every byte outside the unreserved set escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

struct Atoms {
  Atom aware, enter, position, status, drop, finished, leave, selection, actionCopy, uriList;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        actionCopy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)) {}
};

void Send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

// Waits at most `seconds` for the next event; false on a timeout.
bool NextEvent(Display* d, XEvent& e, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (XPending(d) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  XNextEvent(d, &e);
  return true;
}

// Answers a request for the dragged data: the URI list, or a refusal.
void Answer(Display* d, const XSelectionRequestEvent& r, const Atoms& a, const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  if (r.target == a.uriList && r.property != None) {
    XChangeProperty(d, r.requestor, r.property, a.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
    reply.xselection.property = r.property;
  } else if (r.target == XInternAtom(d, "TARGETS", False) && r.property != None) {
    const Atom targets[] = {a.uriList};
    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 1);
    reply.xselection.property = r.property;
  }
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: tuvo-e2e-drop WINDOW X Y FILE");
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  char* resolved = realpath(argv[4], nullptr);
  const std::string uris = FileUri(resolved ? resolved : argv[4]) + "\r\n";
  std::free(resolved);

  Display* d = XOpenDisplay(nullptr);
  if (!d) return Fail("cannot open the display");
  const Atoms a(d);
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, a.selection, source, CurrentTime);
  if (XGetSelectionOwner(d, a.selection) != source) return Fail("cannot own the drag's selection");

  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, target, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) != Success ||
      count == 0) {
    return Fail("the window takes no drops (it has no XdndAware)");
  }
  const long version = std::min<long>(5, static_cast<long>(*reinterpret_cast<Atom*>(data)));
  XFree(data);

  Send(d, target, a.enter, static_cast<long>(source), version << 24, static_cast<long>(a.uriList), 0, 0);
  Send(d, target, a.position, static_cast<long>(source), 0, (x << 16) | y, CurrentTime, static_cast<long>(a.actionCopy));

  bool accepted = false;
  bool dropped = false;
  XEvent e;
  while (NextEvent(d, e, 10)) {
    if (e.type == SelectionRequest) {
      Answer(d, e.xselectionrequest, a, uris);
    } else if (e.type == ClientMessage && e.xclient.message_type == a.status && !dropped) {
      accepted = (e.xclient.data.l[1] & 1) != 0;
      dropped = true;
      if (accepted) {
        Send(d, target, a.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
      } else {
        Send(d, target, a.leave, static_cast<long>(source), 0, 0, 0, 0);
        std::puts("refused");
        return 0;
      }
    } else if (e.type == ClientMessage && e.xclient.message_type == a.finished) {
      std::puts(accepted ? "accepted" : "refused");
      return 0;
    }
  }
  return Fail(dropped ? "the window never finished the drop" : "the window never answered the drag");
}
