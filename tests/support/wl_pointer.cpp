// tuvo-wl-pointer: a pointer for the end-to-end tests under a Wayland
// compositor, through the wlroots virtual-pointer protocol. A compositor with
// no pointer device offers its clients no pointer at all; this one is a device
// that lives as long as the program, so that clients bind it once.
//
//   tuvo-wl-pointer WIDTH HEIGHT
//
// WIDTH x HEIGHT is the output layout's size. Reads commands from standard
// input, one a line, and answers each with one line, "ok" once the compositor
// has handled it, or "error: WHY":
//
//   move X Y            the pointer to X, Y of the layout
//   down [BUTTON]       presses a button: left (the default), right or middle
//   up [BUTTON]         lets it go
//   click [BUTTON]      both
//   scroll STEPS        turns the wheel; positive is towards the user
//
// Exits 0 at the end of its input, 1 when the compositor cannot be reached or
// offers no virtual pointers.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-pointer-client-protocol.h"

namespace {

constexpr std::uint32_t kButtonLeft = 0x110;  // BTN_LEFT of linux/input-event-codes.h
constexpr std::uint32_t kButtonRight = 0x111;
constexpr std::uint32_t kButtonMiddle = 0x112;
constexpr double kScrollStep = 15.0;  // what one notch of a wheel scrolls

struct Globals {
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool ButtonCode(const std::string& name, std::uint32_t& code) {
  if (name.empty() || name == "left") {
    code = kButtonLeft;
  } else if (name == "right") {
    code = kButtonRight;
  } else if (name == "middle") {
    code = kButtonMiddle;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tuvo-wl-pointer WIDTH HEIGHT (the output layout's size); commands on stdin\n");
    return 2;
  }
  const long width = std::strtol(argv[1], nullptr, 10);
  const long height = std::strtol(argv[2], nullptr, 10);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "tuvo-wl-pointer: the layout's size must be positive, not %s x %s\n", argv[1], argv[2]);
    return 2;
  }

  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "tuvo-wl-pointer: no Wayland compositor at WAYLAND_DISPLAY\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.manager) {
    std::fprintf(stderr, "tuvo-wl-pointer: the compositor offers no %s\n", zwlr_virtual_pointer_manager_v1_interface.name);
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
  wl_display_roundtrip(display);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command;
    if (command.empty()) continue;
    std::string error;
    if (command == "move") {
      long x = -1, y = -1;
      if (!(words >> x >> y) || x < 0 || y < 0 || x >= width || y >= height) {
        error = "move needs X Y inside the layout";
      } else {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height));
      }
    } else if (command == "down" || command == "up" || command == "click") {
      words >> argument;
      std::uint32_t code = 0;
      if (!ButtonCode(argument, code)) {
        error = "no button called " + argument;
      } else {
        if (command != "up") {
          zwlr_virtual_pointer_v1_button(pointer, NowMs(), code, 1);
          zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (command != "down") zwlr_virtual_pointer_v1_button(pointer, NowMs(), code, 0);
      }
    } else if (command == "scroll") {
      int steps = 0;
      if (!(words >> steps) || steps == 0) {
        error = "scroll needs a number of steps other than 0";
      } else {
        zwlr_virtual_pointer_v1_axis(pointer, NowMs(), 0, wl_fixed_from_double(steps * kScrollStep));
      }
    } else {
      error = "no command called " + command;
    }
    if (error.empty()) {
      zwlr_virtual_pointer_v1_frame(pointer);
      if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "tuvo-wl-pointer: the compositor went away\n");
        return 1;
      }
      std::printf("ok\n");
    } else {
      std::printf("error: %s\n", error.c_str());
    }
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
