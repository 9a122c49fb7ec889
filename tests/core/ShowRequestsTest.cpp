#include "mz/platform/ShowRequests.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace mz::test {
namespace {

using platform::AskRunningCopyToShow;
using platform::ShowRequests;

// A program directory no other process on this machine uses, so parallel runs never meet.
std::string Directory(const char* name) {
#ifdef _WIN32
    return "C:\\show-requests-" + std::to_string(GetCurrentProcessId()) + "\\" + name + "\\";
#else
    return "/tmp/show-requests-" + std::to_string(::getpid()) + "/" + name + "/";
#endif
}

// Lets the requests come: the Windows half hands them over in this thread's message loop.
void LetRequestsCome() {
#ifdef _WIN32
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The Windows half needs a desktop to make its window on (under Wine, a display); the real
// program's second start is tested on one by the front-end scenarios.
bool CanMakeWindows() {
#ifdef _WIN32
    const HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    if (probe == nullptr) {
        return false;
    }
    DestroyWindow(probe);
#endif
    return true;
}

class ShowRequestsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!CanMakeWindows()) {
            GTEST_SKIP() << "no desktop to make windows on";
        }
    }
};

struct Shows {
    std::atomic<int> count = 0;
    std::function<void()> Counter() {
        return [this] { ++count; };
    }
    // Waits for the count, up to a bound far beyond a delivery's time.
    bool WaitFor(int wanted) {
        for (int i = 0; i < 1000 && count < wanted; ++i) {
            LetRequestsCome();
        }
        return count >= wanted;
    }
};

TEST_F(ShowRequestsTest, ASecondStartBringsTheRunningCopyUp) {
    Shows shows;
    const ShowRequests listener(Directory("a"), shows.Counter());
    ASSERT_TRUE(listener.Listening());
    EXPECT_TRUE(AskRunningCopyToShow(Directory("a")));
    EXPECT_TRUE(shows.WaitFor(1));
    EXPECT_TRUE(AskRunningCopyToShow(Directory("a")));
    EXPECT_TRUE(shows.WaitFor(2));
}

TEST_F(ShowRequestsTest, OnlyTheCopyOfTheSameDirectoryIsAsked) {
    Shows shows;
    const ShowRequests listener(Directory("a"), shows.Counter());
    EXPECT_FALSE(AskRunningCopyToShow(Directory("b")));
    EXPECT_FALSE(AskRunningCopyToShow(Directory("a").substr(0, Directory("a").size() - 1)));
    for (int i = 0; i < 20; ++i) {
        LetRequestsCome();
    }
    EXPECT_EQ(shows.count, 0);
}

TEST_F(ShowRequestsTest, AnEndedCopyLeavesNothingBehind) {
    Shows first;
    std::optional<ShowRequests> listener;
    listener.emplace(Directory("a"), first.Counter());
    listener.reset();
    EXPECT_FALSE(AskRunningCopyToShow(Directory("a")));

    // The next copy listens under the same name at once.
    Shows next;
    listener.emplace(Directory("a"), next.Counter());
    EXPECT_TRUE(AskRunningCopyToShow(Directory("a")));
    EXPECT_TRUE(next.WaitFor(1));
    EXPECT_EQ(first.count, 0);
}

} // namespace
} // namespace mz::test
