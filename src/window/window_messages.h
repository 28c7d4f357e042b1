/*
 * Builds the three kinds of message box the main window shows, each paired with its title from
 * window_texts. Warnings and information notes can carry unfoldable details.
 */
#pragma once

#include <string>

#include "window/window_texts.h"
#include "window/window_view.h"

namespace velmarine::window {

// The main window's message boxes, each under its kind's title.

inline WindowMessage WarningMessage(std::string text, std::string details = {}) {
  return {WindowMessage::Kind::Warning, std::string(window_texts::kWarningTitle), std::move(text), std::move(details)};
}

inline WindowMessage InformationMessage(std::string text, std::string details = {}) {
  return {WindowMessage::Kind::Information, std::string(window_texts::kMessageTitle), std::move(text),
          std::move(details)};
}

// An error takes no details argument and always leaves Details empty.
inline WindowMessage ErrorMessage(std::string text) {
  return {WindowMessage::Kind::Error, std::string(window_texts::kErrorTitle), std::move(text), {}};
}

}  // namespace velmarine::window
