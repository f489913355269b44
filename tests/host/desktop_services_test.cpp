// The checks every desktop back-end shares: URL refusal, shortcut keys, capture clipping
// and PNG output, the launch message, the target-in-front check and stopping a child.
#include <png.h>

#include <gtest/gtest.h>

#include "fakes/desktop_fake.h"
#include "fakes/shell_services_fake.h"
#include "fakes/shortcuts_fake.h"
#include "host/png_encode.h"
#include "host/shortcuts.h"
#include "host/single_instance.h"
#include "host/url_opener.h"

namespace tovk::host {
namespace {

TEST(UrlOpener, OpensOnlyHttpAndHttpsAddresses) {
  const struct {
    std::string_view url;
    bool ok;
  } kCases[] = {
      {"https://console.groq.com/keys", true},
      {"HTTP://example.com", true},
      {"http://user@host:8080/path?q=1#x", true},
      {"https://[::1]:443/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"http://:80/", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"-https://example.com", false},
      {"", false},
      {"https://\u00e4.ab--c/\u00fc", true},
      // White space and controls beyond ASCII, and text that is not UTF-8.
      {"https://example.com/a\u00a0b", false},
      {"https://example.com/\u0085", false},
      {"https://example.com/\u009b1m", false},
      {"https://example.com/\u2028", false},
      {"https://example.com/\u3000", false},
      {"https://example.com/\xff", false},
      {"https://example.com/\xc3", false},
      {"https://example.com/\xe2\x80", false},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(is_openable_url(c.url), c.ok) << c.url;

  fakes::FakeUrlOpener opener;
  EXPECT_EQ(opener.open_url("file:///tmp/x").error(), kUrlRefusedError);
  EXPECT_TRUE(opener.open_url("https://example.com").has_value());
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://example.com"});
}

TEST(Shortcuts, KnownKeysAndDescriptions) {
  for (std::string_view code :
       {"KeyA", "KeyZ", "Digit0", "F1", "F12", "F24", "Space", "Quote", "BracketLeft", "ArrowUp"})
    EXPECT_TRUE(is_grabbable_key(code)) << code;
  for (std::string_view code :
       {"", "Key", "Keya", "KeyAB", "F0", "F25", "F01", "Digit", "Numpad1", "AltLeft", "space"})
    EXPECT_FALSE(is_grabbable_key(code)) << code;
  EXPECT_EQ(describe_accelerator({Modifier::shift | Modifier::alt | Modifier::control, "KeyR"}),
            "Control+Alt+Shift+KeyR");
  EXPECT_EQ(describe_accelerator({0, "F12"}), "F12");
}

TEST(Shortcuts, GrabChecksKeyAndHandlerBeforeTheBackEnd) {
  fakes::FakeShortcuts shortcuts;
  EXPECT_EQ(shortcuts.grab({Modifier::alt, "Numpad1"}, [](ShortcutState) {}).error(),
            "Unknown key Numpad1");
  EXPECT_FALSE(shortcuts.grab({Modifier::alt, "KeyR"}, nullptr).has_value());
  EXPECT_TRUE(shortcuts.log().empty());
}

TEST(ScreenCapture, ClipsToTheScreenAndScales) {
  const ScreenInfo screen{100, 50, 1000, 800, 1.0};
  const struct {
    std::int32_t x, y;
    std::uint32_t w, h;
    std::optional<PixelRect> want;
  } kCases[] = {
      {10, 20, 30, 40, PixelRect{110, 70, 30, 40}},
      {-5, -5, 20, 20, PixelRect{100, 50, 15, 15}},     // partly left of and above
      {990, 790, 50, 50, PixelRect{1090, 840, 10, 10}}, // partly beyond the far edges
      {1000, 10, 20, 20, std::nullopt},                 // starts at the right edge
      {10, 800, 20, 20, std::nullopt},
      {2147483647, 0, 4294967295u, 10, std::nullopt}, // no overflow at the extremes
      {-2147483647 - 1, 0, 4294967295u, 10, PixelRect{100, 50, 1000, 10}},
  };
  for (const auto &c : kCases) {
    auto got = clip_capture_area(screen, c.x, c.y, c.w, c.h);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.x << "," << c.y;
    if (got) {
      EXPECT_EQ(got->x, c.want->x);
      EXPECT_EQ(got->y, c.want->y);
      EXPECT_EQ(got->width, c.want->width);
      EXPECT_EQ(got->height, c.want->height);
    }
  }
  auto scaled = clip_capture_area({0, 0, 3000, 2000, 1.5}, 10, 10, 9, 9);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->x, 15);
  EXPECT_EQ(scaled->width, 14); // 13.5 physical pixels, rounded out

  fakes::FakeScreenCapture capture;
  EXPECT_EQ(capture.capture(screen, 1000, 0, 9, 9).error(), kEmptyCaptureError);
  EXPECT_TRUE(capture.captures().empty()); // the back-end never sees an empty area
}

// Decodes a PNG back to RGBA rows with libpng's simplified reader.
std::optional<RgbaImage> decode_png(const std::vector<std::uint8_t> &png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
    return std::nullopt;
  return out;
}

TEST(PngEncode, RoundTripsPixelsExactly) {
  RgbaImage image{3, 2, {}};
  for (int i = 0; i < 6; ++i)
    image.pixels.insert(image.pixels.end(), {std::uint8_t(i * 40), std::uint8_t(255 - i),
                                             std::uint8_t(i * 7), std::uint8_t(i == 5 ? 0 : 255)});
  auto png = encode_png_rgba(image);
  ASSERT_TRUE(png) << png.error();
  ASSERT_GE(png->size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(png->begin(), png->begin() + 4),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
  auto decoded = decode_png(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3u);
  EXPECT_EQ(decoded->height, 2u);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(PngEncode, RefusesEmptyAndMismatchedImages) {
  EXPECT_EQ(encode_png_rgba({0, 5, {}}).error(), "The image to encode is empty.");
  EXPECT_EQ(encode_png_rgba({2, 2, std::vector<std::uint8_t>(15)}).error(),
            "The image's pixel data does not match its size.");
}

TEST(LaunchMessage, RoundTripsAndRefusesOtherShapes) {
  const LaunchRequest request{{"/usr/bin/tovk", "--silently", "বাংলা \"q\"\n"}, "/home/u"};
  const std::string line = encode_launch_request(request);
  EXPECT_TRUE(line.ends_with("\n"));
  EXPECT_EQ(line.find('\n'), line.size() - 1); // one line, whatever the arguments hold
  EXPECT_EQ(decode_launch_request(line).value(), request);

  for (std::string_view bad : {"", "[]", "{\"args\":[1],\"cwd\":\"/\"}", "{\"args\":[]}",
                               "{\"cwd\":\"/\"}", "{\"args\":[],\"cwd\":\"/\"}\n{}", "not json"})
    EXPECT_EQ(decode_launch_request(bad).error(), "Malformed launch message.") << bad;
  const std::string huge =
      "{\"args\":[\"" + std::string(kMaxLaunchMessage, 'a') + "\"],\"cwd\":\"\"}";
  EXPECT_FALSE(decode_launch_request(huge).has_value());
}

TEST(Desktop, TargetMustExistAndBeInFront) {
  fakes::FakeDesktop desktop;
  desktop.add_window(7);
  desktop.add_window(8);
  desktop.set_foreground(8);
  EXPECT_EQ(desktop.check_target_in_front(7).error(), kTargetNotInFrontError);
  EXPECT_EQ(desktop.check_target_in_front(9).error(), kTargetGoneError);
  EXPECT_EQ(desktop.check_target_in_front(0).error(), kTargetGoneError);
  EXPECT_TRUE(desktop.check_target_in_front(8).has_value());

  EXPECT_TRUE(desktop.focus_target(7, std::chrono::milliseconds(1)).has_value());
  EXPECT_EQ(desktop.raised(), std::vector<NativeWindow>{7});

  // A window manager that refuses: the raise "works" but the window is not in front.
  desktop.set_foreground(8);
  desktop.set_raise_works(false);
  EXPECT_EQ(desktop.focus_target(7, std::chrono::milliseconds(1)).error(), kTargetNotInFrontError);
  // A window that has gone is never raised.
  desktop.remove_window(7);
  EXPECT_EQ(desktop.bring_to_front(7).error(), kTargetGoneError);
  EXPECT_EQ(desktop.raised().size(), 2u);
  desktop.set_foreground(0);
  EXPECT_FALSE(desktop.foreground_window().has_value()); // 0 is no window
}

// A terminal is known by either class name; its paste key is its own, and where its names
// disagree, or it has no key for the clipboard, none is sent at all.
TEST(Desktop, PasteKeysFollowTheApplicationByItsClassNames) {
  const struct {
    std::vector<std::string> classes;
    bool terminal;
    PasteKeys keys;
  } kCases[] = {
      {{"mousepad", "Mousepad"}, false, PasteKeys::control_v},
      {{}, false, PasteKeys::control_v},
      {{"gnome-terminal-server", "Gnome-terminal"}, true, PasteKeys::shift_control_v},
      {{"xfce4-terminal", "Xfce4-terminal"}, true, PasteKeys::shift_control_v},
      {{"lxterminal", "Lxterminal"}, true, PasteKeys::shift_control_v}, // not an xterm
      {{"Alacritty", "Alacritty"}, true, PasteKeys::shift_control_v},
      {{"konsole", "konsole"}, true, PasteKeys::shift_control_v},
      {{"st-256color", "st-256color"}, true, PasteKeys::shift_control_v},
      {{"xterm", "XTerm"}, true, PasteKeys::none},
      {{"uxterm", "UXTerm"}, true, PasteKeys::none},
      {{"urxvt", "URxvt"}, true, PasteKeys::none},
      // xterm started with another instance name is still xterm.
      {{"gnome-terminal", "XTerm"}, true, PasteKeys::none},
      {{"ConsoleWindowClass"}, true, PasteKeys::control_v},
  };
  fakes::FakeDesktop desktop;
  desktop.add_window(7);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.classes.empty() ? "(no class)" : c.classes.back());
    desktop.set_window_class(7, c.classes);
    EXPECT_EQ(desktop.is_terminal(7), c.terminal);
    EXPECT_EQ(desktop.paste_keys(7), c.keys);
  }
  desktop.remove_window(7);
  EXPECT_EQ(desktop.paste_keys(7), PasteKeys::control_v); // gone: the paste itself fails
}

TEST(ChildProcess, StopForcesAProcessThatIgnoresTheRequest) {
  fakes::FakeProcessLauncher launcher;
  EXPECT_EQ(launcher.spawn({"", {}}).error(), "No program to start.");
  auto polite = launcher.spawn({"/bin/true", {"a"}});
  ASSERT_TRUE(polite);
  EXPECT_EQ((*polite)->stop(std::chrono::milliseconds(10)).value(), 143);

  launcher.ignore_terminate(true);
  auto stubborn = launcher.spawn({"/bin/true", {}});
  ASSERT_TRUE(stubborn);
  EXPECT_EQ((*stubborn)->stop(std::chrono::milliseconds(10)).value(), 137);
  EXPECT_EQ(launcher.log(),
            (std::vector<std::string>{"term 1", "wait 1", "term 2", "wait 2", "kill 2", "wait 2"}));
}

} // namespace
} // namespace tovk::host
