// tuvo-e2e-probe: the measuring hand of the end-to-end tests and the
// benchmarks. Every time it reads or prints is CLOCK_MONOTONIC in seconds,
// the clock the program's trace stamps with %{time boot}.
//
//   now                          the monotonic time
//   offset                       realtime minus monotonic (bash's EPOCHREALTIME
//                                minus this is monotonic)
//   launch STAMP -- CMD ARGS...  writes the time to STAMP, then runs CMD in
//                                its place (same pid)
//   record RAW STAMPS            copies standard input (s16le mono PCM) to RAW
//                                and writes "bytes-so-far arrival-time" per read
//   onset RAW STAMPS T [THR] [SPAN]
//                                time of the first sample after T whose size is
//                                above THR (default 600), looking SPAN seconds
//                                (default 2); prints "none" if there is none
//   arrival RAW STAMPS T [THR] [SPAN]
//                                as onset, but the time the read that carried
//                                that sample arrived: a bound from above that
//                                does not depend on the sample clock
//   level RAW STAMPS T0 T1       peak and RMS of the samples from T0 to T1
//   jump RAW STAMPS T0 T1        the largest step between two neighbouring
//                                samples from T0 to T1, and the time of it
//   map NAME TIMEOUT             waits for a top-level window called NAME to be
//                                mapped, then for it to be painted (a tenth of
//                                the pixels on its middle row and column not
//                                black); prints "mapped-time painted-time"
//   close WINDOW                 asks a window to close as a window manager
//                                does (WM_DELETE_WINDOW); prints the time the
//                                request had reached the server
//   click X Y [HOLD]             moves the pointer to X Y on the screen, presses
//                                the left button, holds it HOLD seconds
//                                (default 0.05) and releases it; prints the time
//                                the release reached the server
//   count WINDOW X Y W H R G B TOL
//                                how many pixels of the rectangle are within
//                                TOL of the colour R G B on every channel
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;  // samples per second of the recording

double Clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
double Now() { return Clock(CLOCK_MONOTONIC); }

int Fail(const std::string& why) {
  std::fprintf(stderr, "tuvo-e2e-probe: %s\n", why.c_str());
  return 2;
}

int Launch(int argc, char** argv) {
  // argv: STAMP -- CMD ...
  if (argc < 3 || std::strcmp(argv[1], "--") != 0) return Fail("usage: launch STAMP -- CMD ARGS...");
  const double t = Now();
  if (FILE* f = std::fopen(argv[0], "w")) {
    std::fprintf(f, "%.6f\n", t);
    std::fclose(f);
  } else {
    return Fail(std::string("cannot write ") + argv[0]);
  }
  execvp(argv[2], argv + 2);
  return Fail(std::string("cannot run ") + argv[2] + ": " + std::strerror(errno));
}

int Record(const char* rawPath, const char* stampPath) {
  const int raw = open(rawPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FILE* stamps = std::fopen(stampPath, "w");
  if (raw < 0 || !stamps) return Fail("cannot create the recording files");
  std::vector<char> buffer(1 << 14);
  std::int64_t total = 0;
  for (;;) {
    const ssize_t n = read(0, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const double t = Now();
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(raw, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Fail("cannot write the recording");
      done += w;
    }
    total += n;
    std::fprintf(stamps, "%lld %.6f\n", static_cast<long long>(total), t);
    std::fflush(stamps);
  }
  close(raw);
  std::fclose(stamps);
  return 0;
}

// A recording with its clock: sample k was captured at about start + k / rate.
struct Recording {
  std::vector<std::int16_t> samples;
  std::vector<std::pair<double, double>> arrivals;  // (samples so far, arrival time)

  bool Load(const char* rawPath, const char* stampPath) {
    std::ifstream raw(rawPath, std::ios::binary);
    if (!raw) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::ifstream stamps(stampPath);
    long long count = 0;
    double t = 0;
    while (stamps >> count >> t) arrivals.emplace_back(static_cast<double>(count / 2), t);
    return !arrivals.empty();
  }

  // The time of sample 0, from the reads nearest to `around`: a sample cannot
  // arrive before it was captured, so the earliest arrival, less the samples
  // before it, bounds the start from above; reads near the moment of interest
  // keep any drift between the two clocks out.
  double Start(double around) const {
    double best = INFINITY;
    for (const auto& [count, t] : arrivals) {
      if (std::fabs(t - around) > 10) continue;
      best = std::min(best, t - count / kRate);
    }
    if (std::isinf(best)) {
      for (const auto& [count, t] : arrivals) best = std::min(best, t - count / kRate);
    }
    return best;
  }

  std::int64_t Index(double t, double start) const {
    const auto k = static_cast<std::int64_t>(std::floor((t - start) * kRate));
    return std::clamp<std::int64_t>(k, 0, static_cast<std::int64_t>(samples.size()));
  }
};

int Onset(int argc, char** argv, bool arrival) {
  if (argc < 3) return Fail("usage: onset|arrival RAW STAMPS T [THRESHOLD] [SPAN]");
  Recording rec;
  if (!rec.Load(argv[0], argv[1])) return Fail("cannot read the recording");
  const double t = std::atof(argv[2]);
  const int threshold = argc > 3 ? std::atoi(argv[3]) : 600;
  const double span = argc > 4 ? std::atof(argv[4]) : 2.0;
  const double start = rec.Start(t);
  const std::int64_t from = rec.Index(t, start);
  const std::int64_t to = rec.Index(t + span, start);
  for (std::int64_t k = from; k < to; ++k) {
    if (std::abs(static_cast<int>(rec.samples[static_cast<size_t>(k)])) > threshold) {
      double when = start + static_cast<double>(k) / kRate;
      if (arrival) {
        for (const auto& [count, t] : rec.arrivals) {
          if (count > static_cast<double>(k)) {
            when = t;
            break;
          }
        }
      }
      std::printf("%.6f\n", when);
      return 0;
    }
  }
  std::printf("none\n");
  return 0;
}

int Level(int argc, char** argv) {
  if (argc < 4) return Fail("usage: level RAW STAMPS T0 T1");
  Recording rec;
  if (!rec.Load(argv[0], argv[1])) return Fail("cannot read the recording");
  const double t0 = std::atof(argv[2]);
  const double t1 = std::atof(argv[3]);
  const double start = rec.Start(t0);
  const std::int64_t from = rec.Index(t0, start);
  const std::int64_t to = rec.Index(t1, start);
  int peak = 0;
  double sum = 0;
  for (std::int64_t k = from; k < to; ++k) {
    const int s = rec.samples[static_cast<size_t>(k)];
    peak = std::max(peak, std::abs(s));
    sum += static_cast<double>(s) * s;
  }
  const double n = static_cast<double>(std::max<std::int64_t>(1, to - from));
  std::printf("%d %.1f %lld\n", peak, std::sqrt(sum / n), static_cast<long long>(to - from));
  return 0;
}

int Jump(int argc, char** argv) {
  if (argc < 4) return Fail("usage: jump RAW STAMPS T0 T1");
  Recording rec;
  if (!rec.Load(argv[0], argv[1])) return Fail("cannot read the recording");
  const double t0 = std::atof(argv[2]);
  const double start = rec.Start(t0);
  const std::int64_t from = rec.Index(t0, start);
  const std::int64_t to = rec.Index(std::atof(argv[3]), start);
  int largest = 0;
  std::int64_t at = from;
  for (std::int64_t k = from + 1; k < to; ++k) {
    const int step = std::abs(rec.samples[static_cast<size_t>(k)] - rec.samples[static_cast<size_t>(k - 1)]);
    if (step > largest) {
      largest = step;
      at = k;
    }
  }
  std::printf("%d %.6f\n", largest, start + static_cast<double>(at) / kRate);
  return 0;
}

Display* OpenDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::fprintf(stderr, "tuvo-e2e-probe: cannot open the display\n");
  return display;
}

bool NameIs(Display* display, Window w, const char* name) {
  char* got = nullptr;
  const bool same = XFetchName(display, w, &got) && got && std::strcmp(got, name) == 0;
  if (got) XFree(got);
  return same;
}

// How many of the sampled pixels are not black: the middle row and column.
double LitShare(Display* display, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return 0;
  int lit = 0;
  int seen = 0;
  auto scan = [&](int x, int y, int width, int height) {
    XImage* image = XGetImage(display, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return;
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) {
        ++seen;
        if ((XGetPixel(image, i, j) & 0xffffff) != 0) ++lit;
      }
    }
    XDestroyImage(image);
  };
  scan(0, a.height / 2, a.width, 1);
  scan(a.width / 2, 0, 1, a.height);
  return seen ? static_cast<double>(lit) / seen : 0;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int Map(int argc, char** argv) {
  if (argc < 2) return Fail("usage: map NAME TIMEOUT");
  const char* name = argv[0];
  const double deadline = Now() + std::atof(argv[1]);
  Display* display = OpenDisplay();
  if (!display) return 2;
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  Window found = 0;
  double mapped = 0;
  // A window mapped before we listened is found by a look at the tree.
  auto lookAtTree = [&] {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, root, &r, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
          NameIs(display, children[i], name)) {
        found = children[i];
        mapped = Now();
      }
    }
    if (children) XFree(children);
  };
  lookAtTree();
  while (!found && Now() < deadline) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && !found) {
        const double t = Now();
        if (NameIs(display, e.xmap.window, name)) {
          found = e.xmap.window;
          mapped = t;
        }
      }
    }
    if (!found) usleep(200);
  }
  if (!found) {
    XCloseDisplay(display);
    return Fail(std::string("no window called \"") + name + "\" was mapped");
  }
  double painted = 0;
  while (Now() < deadline) {
    if (LitShare(display, found) > 0.1) {
      painted = Now();
      break;
    }
    usleep(500);
  }
  XCloseDisplay(display);
  if (painted == 0) return Fail("the window was mapped but never painted");
  std::printf("%.6f %.6f\n", mapped, painted);
  return 0;
}

int Close(const char* windowText) {
  Display* display = OpenDisplay();
  if (!display) return 2;
  const Window w = std::strtoul(windowText, nullptr, 0);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, w, False, NoEventMask, &e);
  XSync(display, False);
  const double sent = Now();
  XCloseDisplay(display);
  std::printf("%.6f\n", sent);
  return 0;
}

// The X test extension, loaded at run time (libXtst ships with xdotool; its
// headers need not be installed).
using FakeMotion = int (*)(Display*, int screen, int x, int y, unsigned long delay);
using FakeButton = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);

int Click(int argc, char** argv) {
  if (argc < 2) return Fail("usage: click X Y [HOLD]");
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtst) return Fail("cannot load libXtst.so.6 (package libxtst6)");
  auto motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  auto button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  if (!motion || !button) return Fail("libXtst.so.6 lacks the fake input calls");
  Display* display = OpenDisplay();
  if (!display) return 2;
  const double hold = argc > 2 ? std::atof(argv[2]) : 0.05;
  motion(display, -1, std::atoi(argv[0]), std::atoi(argv[1]), CurrentTime);
  button(display, 1, True, CurrentTime);
  XSync(display, False);
  usleep(static_cast<useconds_t>(hold * 1e6));
  button(display, 1, False, CurrentTime);
  const double before = Now();
  XSync(display, False);
  const double after = Now();
  XCloseDisplay(display);
  std::printf("%.6f\n", (before + after) / 2);
  return 0;
}

int Count(int argc, char** argv) {
  if (argc < 9) return Fail("usage: count WINDOW X Y W H R G B TOL");
  Display* display = OpenDisplay();
  if (!display) return 2;
  const Window w = std::strtoul(argv[0], nullptr, 0);
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const int r = std::atoi(argv[5]), g = std::atoi(argv[6]), b = std::atoi(argv[7]), tol = std::atoi(argv[8]);
  XImage* image = XGetImage(display, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (!image) {
    XCloseDisplay(display);
    return Fail("cannot read the window's pixels");
  }
  int count = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      const int pr = static_cast<int>((p >> 16) & 0xff), pg = static_cast<int>((p >> 8) & 0xff),
                pb = static_cast<int>(p & 0xff);
      if (std::abs(pr - r) <= tol && std::abs(pg - g) <= tol && std::abs(pb - b) <= tol) ++count;
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  std::printf("%d\n", count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: tuvo-e2e-probe now|offset|launch|record|onset|arrival|level|jump|map|close|click|count ...");
  const std::string command = argv[1];
  char** rest = argv + 2;
  const int n = argc - 2;
  if (command == "now") {
    std::printf("%.6f\n", Now());
    return 0;
  }
  if (command == "offset") {
    std::printf("%.6f\n", Clock(CLOCK_REALTIME) - Now());
    return 0;
  }
  if (command == "launch") return Launch(n, rest);
  if (command == "record" && n == 2) return Record(rest[0], rest[1]);
  if (command == "onset") return Onset(n, rest, false);
  if (command == "arrival") return Onset(n, rest, true);
  if (command == "level") return Level(n, rest);
  if (command == "jump") return Jump(n, rest);
  if (command == "map") return Map(n, rest);
  if (command == "close" && n == 1) return Close(rest[0]);
  if (command == "click") return Click(n, rest);
  if (command == "count") return Count(n, rest);
  return Fail("unknown command or wrong arguments: " + command);
}
