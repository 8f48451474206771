// A fixture for the tests of one window on the fake desktop: it shows the
// window, headless, and finds its parts by their object names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QListWidget>

#include "check_list.h"
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace corvane::testing {

template <typename Window>
class ShownWindowTest : public ::testing::Test {
 protected:
  // Makes the window on platform_ and waits until it is on screen; the
  // application must exist first.
  void ShowWindow(int timeoutMs = 5000) {
    window_ = std::make_unique<Window>(platform_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), timeoutMs));
  }

  // The window's part of that name and type; a test fails when there is none.
  template <typename T>
  T* Find(const char* name) const {
    T* object = window_->template findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(object, nullptr) << name;
    return object;
  }

  // Ticks the entries of a check-box list by their texts (each once).
  void Tick(const char* listName, const std::vector<std::string>& texts) {
    CheckListModel& entries = Find<CheckList>(listName)->Entries();
    for (const std::string& text : texts) {
      const int row = static_cast<int>(entries.Texts().indexOf(QString::fromStdString(text)));
      ASSERT_GE(row, 0) << text;
      ASSERT_EQ(entries.Texts().lastIndexOf(QString::fromStdString(text)), row) << text;
      entries.SetTicked(row, true);
    }
  }

  // Declared first, so that the window that uses it goes first.
  FakePlatform platform_;
  std::unique_ptr<Window> window_;
};

}  // namespace corvane::testing
