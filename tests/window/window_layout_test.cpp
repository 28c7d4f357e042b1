/*
 * Checks the window's widget table against the export kinds table. Only the credit label has its
 * own colours, and only the hidden-text label wraps words. Each export kind, mapped through
 * IndexOf into kExportButtons, must name a button built from the kind's name.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "export/export_kinds.h"
#include "window/window_layout.h"

using namespace velmarine::exporting;
using namespace velmarine::window;

namespace velmarine {
namespace {

TEST(WindowLayout, TheCreditLineAloneIsWhiteOnBlackAndTheHiddenTextAloneWrapsWords) {
  for (const WidgetLayout& layout : WindowWidgets()) {
    const bool credit = layout.Id == WidgetId::CreditLabel;
    // A value in the optional marks the one widget with its own colours. Every other widget must
    // return an empty optional.
    EXPECT_EQ(ColoursOf(layout.Id).has_value(), credit) << WidgetName(layout.Id);
    EXPECT_EQ(WrapsWords(layout.Id), layout.Id == WidgetId::HiddenTextLabel) << WidgetName(layout.Id);
  }
  EXPECT_EQ(ColoursOf(WidgetId::CreditLabel), (WidgetColours{0xFFFFFF, 0x000000}));
}

// Each export kind's button sits at its kind's place: "exportPngButton" for "png".
TEST(WindowLayout, EachExportButtonIsAtItsKindsPlace) {
  for (const ExportKindRow& row : ExportKinds()) {
    std::string name(row.Name);
    // Only the first character is upper-cased. Casting to unsigned char keeps toupper defined for
    // bytes above 127.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    EXPECT_EQ(WidgetName(kExportButtons[IndexOf(row.Kind)]), "export" + name + "Button") << row.Name;
  }
}

}  // namespace
}  // namespace velmarine
