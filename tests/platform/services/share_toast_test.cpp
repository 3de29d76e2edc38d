/*
 * Sends texts through the share and toast services with fakes in place of a front end, and checks
 * that the fake gets them while the service keeps its own record. Fakes are handed over as owned
 * objects, so they write into vectors that belong to the test and stay readable afterwards.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/share.h"
#include "platform/services/share_recorder.h"
#include "platform/services/toast.h"
#include "platform/services/toast_recorder.h"

using namespace platform;

namespace {

struct FakeSheet : ShareSheet {
  std::vector<std::string>* got;
  explicit FakeSheet(std::vector<std::string>* g) : got(g) {}
  void share(const std::string& text) override { got->push_back(text); }
};

struct FakeDisplay : ToastDisplay {
  std::vector<std::pair<std::string, double>>* got;
  explicit FakeDisplay(std::vector<std::pair<std::string, double>>* g) : got(g) {}
  void show(const std::string& text, double seconds) override { got->push_back({text, seconds}); }
};

TEST(Share, AFrontEndsSheetTakesTheTextAndTheRecordKeepsEveryText) {
  Engine engine;
  Share& share = Share::of(engine);
  share.share("one");
  std::vector<std::string> got;
  share.setSheet(std::make_unique<FakeSheet>(&got));
  share.share("two\nlines");
  share.setSheet(nullptr);  // the recorder again
  share.share("three");
  // The fake was in place for the second text alone; the service's own record spans all three.
  EXPECT_EQ(got, std::vector<std::string>{"two\nlines"});
  EXPECT_EQ(share.shared(), (std::vector<std::string>{"one", "two\nlines", "three"}));
  EXPECT_EQ(&Share::of(engine), &share);
}

TEST(Share, TheRecorderKeepsTextsByteForByte) {
  ShareRecorder r;
  // The explicit length keeps the zero byte inside: 9 + 18 + 2 + 1 + 3 = 33 bytes, where the 2 are
  // the accented letter in UTF-8.
  const std::string text("Kestrova\nhttps://x.example/\xc3\xa9\0end", 33);
  r.share(text);
  ASSERT_EQ(r.texts().size(), 1u);
  EXPECT_EQ(r.texts()[0], text);
}

TEST(Toast, ADisplayShowsEachToastForItsLength) {
  Engine engine;
  Toast& toast = Toast::of(engine);
  std::vector<std::pair<std::string, double>> got;
  toast.setDisplay(std::make_unique<FakeDisplay>(&got));
  toast.show("Copied");
  toast.show("Longer", 3.5);
  ASSERT_EQ(got.size(), 2u);
  // No length was given for the first toast, so the default kShort must reach the display.
  EXPECT_EQ(got[0], (std::pair<std::string, double>{"Copied", Toast::kShort}));
  EXPECT_EQ(got[1].second, 3.5);
  EXPECT_EQ(toast.shown(), (std::vector<std::string>{"Copied", "Longer"}));
  ToastRecorder r;
  r.show("x", 2);
  ASSERT_EQ(r.shown().size(), 1u);
  EXPECT_EQ(r.shown()[0].seconds, 2);
}

}  // namespace
