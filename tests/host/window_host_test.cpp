#include "host/window_host.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

// A loop on its own thread, so calls from the test thread must hop to it.
class ThreadLoop final : public EventLoop {
public:
  ThreadLoop() : thread_([this] { run(); }) {}
  ~ThreadLoop() override {
    quit(0);
    thread_.join();
  }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (ended_)
      return;
    queue_.push_back(std::move(task));
    wake_.notify_one();
  }
  bool on_loop_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }
  int run() override {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return ended_ || !queue_.empty(); });
      if (ended_)
        break;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
    queue_.clear(); // dropped unrun
    return 0;
  }
  void quit(int) override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    wake_.notify_one();
  }

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool ended_ = false;
  std::thread thread_;
};

// Records which back-end hooks ran and on which thread.
class RecordingWindows final : public WindowHost {
public:
  explicit RecordingWindows(EventLoop &loop) : WindowHost(loop) {}
  std::vector<std::string> ops;
  bool all_on_loop = true;
  bool fail_declare = false;
  using WindowHost::forget;
  using WindowHost::notify;

protected:
  std::expected<void, std::string> do_declare(const WindowDef &def) override {
    record("declare " + def.label);
    if (fail_declare)
      return std::unexpected(std::string("no web view"));
    return {};
  }
  std::expected<void, std::string> do_show(const WindowDef &def) override {
    record("show " + def.label);
    visible_ = true;
    return {};
  }
  std::expected<void, std::string> do_hide(const WindowDef &def) override {
    record("hide " + def.label);
    visible_ = false;
    return {};
  }
  bool do_is_visible(const WindowDef &) override { return visible_; }

private:
  void record(std::string op) {
    all_on_loop = all_on_loop && loop().on_loop_thread();
    ops.push_back(std::move(op));
  }
  bool visible_ = false;
};

WindowDef def_for(std::string label) {
  WindowDef def;
  def.label = std::move(label);
  return def;
}

TEST(WindowHost, OperationsFromAnotherThreadRunOnTheLoop) {
  ThreadLoop loop;
  RecordingWindows windows(loop);
  ASSERT_TRUE(windows.declare(def_for("main")).has_value());
  ASSERT_TRUE(windows.show("main").has_value());
  EXPECT_TRUE(windows.is_visible("main"));
  ASSERT_TRUE(windows.hide("main").has_value());
  EXPECT_FALSE(windows.is_visible("main"));
  EXPECT_EQ(windows.ops, (std::vector<std::string>{"declare main", "show main", "hide main"}));
  EXPECT_TRUE(windows.all_on_loop);
}

TEST(WindowHost, RefusesBadAndUnknownLabels) {
  ThreadLoop loop;
  RecordingWindows windows(loop);
  for (std::string_view bad : {"", "Main", "quick_ask", "-bar", "bar-", "a--b", "main window"})
    EXPECT_FALSE(windows.declare(def_for(std::string(bad))).has_value()) << bad;
  ASSERT_TRUE(windows.declare(def_for("quick-ask")).has_value());
  EXPECT_EQ(windows.declare(def_for("quick-ask")).error(), "Window quick-ask is already declared");
  EXPECT_EQ(windows.show("voice-input").error(), "Window voice-input not found");
  EXPECT_EQ(windows.hide("voice-input").error(), "Window voice-input not found");
  EXPECT_FALSE(windows.is_visible("voice-input"));
  EXPECT_EQ(windows.ops, (std::vector<std::string>{"declare quick-ask"}));
}

TEST(WindowHost, AFailedDeclareLeavesNoWindowAndAForgottenOneIsMissing) {
  ThreadLoop loop;
  RecordingWindows windows(loop);
  windows.fail_declare = true;
  EXPECT_EQ(windows.declare(def_for("main")).error(), "no web view");
  EXPECT_FALSE(windows.exists("main"));
  windows.fail_declare = false;
  ASSERT_TRUE(windows.declare(def_for("main")).has_value());
  ASSERT_TRUE(windows.declare(def_for("result-window")).has_value());
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "result-window"}));
  windows.forget("result-window");
  EXPECT_EQ(windows.show("result-window").error(), "Window result-window not found");
}

TEST(WindowHost, CallsAfterTheLoopEndedFailInsteadOfHanging) {
  ThreadLoop loop;
  RecordingWindows windows(loop);
  ASSERT_TRUE(windows.declare(def_for("main")).has_value());
  loop.quit(0);
  EXPECT_EQ(windows.show("main").error(), "The event loop has stopped.");
  EXPECT_FALSE(windows.is_visible("main"));
}

TEST(WindowHost, EventsReachTheHandler) {
  ThreadLoop loop;
  RecordingWindows windows(loop);
  EXPECT_FALSE(windows.notify({"main", WindowEventKind::close_requested}).prevent);
  std::vector<std::string> seen;
  windows.set_event_handler([&](const WindowEvent &e) {
    seen.push_back(e.label);
    return WindowEventAnswer{.prevent = e.kind == WindowEventKind::close_requested};
  });
  EXPECT_TRUE(windows.notify({"main", WindowEventKind::close_requested}).prevent);
  EXPECT_FALSE(windows.notify({"main", WindowEventKind::page_loaded}).prevent);
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "main"}));
}

} // namespace
} // namespace tovk::host
