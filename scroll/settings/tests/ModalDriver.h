#pragma once
// Runs steps on another thread once a window of the class with the caption shows, while the
// test's own thread sits in the modal loop that shows it.
#include "library/finders/tests/TestProcess.h"

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace votest {

class ModalDriver
{
public:
    // caption null: any window of the class. steps gets null when none showed within the bound.
    ModalDriver(const char* className, const char* caption, std::function<void(HWND)> steps)
        : thread_([=] {
              HWND window = nullptr;
              WaitFor([&] {
                  window = FindWindowA(className, caption);
                  return window && IsWindowVisible(window);
              });
              steps(window && IsWindowVisible(window) ? window : nullptr);
          })
    {}
    ~ModalDriver() { thread_.join(); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

private:
    std::thread thread_;
};

// The title of a window of another thread.
inline std::string TitleOf(HWND window)
{
    char text[260] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

} // namespace votest
