#include <gtest/gtest.h>

#include "window/window_layout.h"

namespace velmarine {
namespace {

TEST(WindowLayout, TheCreditLineAloneIsWhiteOnBlackAndTheHiddenTextAloneWrapsWords) {
  for (const WidgetLayout& layout : WindowWidgets()) {
    const bool credit = layout.Id == WidgetId::CreditLabel;
    EXPECT_EQ(ColoursOf(layout.Id).has_value(), credit) << WidgetName(layout.Id);
    EXPECT_EQ(WrapsWords(layout.Id), layout.Id == WidgetId::HiddenTextLabel) << WidgetName(layout.Id);
  }
  EXPECT_EQ(ColoursOf(WidgetId::CreditLabel), (WidgetColours{0xFFFFFF, 0x000000}));
}

}  // namespace
}  // namespace velmarine
