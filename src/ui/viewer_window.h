#pragma once

#include <QDialog>
#include <QWidget>
#include <array>

#include "window/viewer_controller.h"
#include "window/viewer_view.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace velmarine::ui {

// The viewer's picture: draws only the rows it shows, asking the controller
// for them, so a long file costs no picture of its whole length.
class ViewPictureWidget : public QWidget {
 public:
  ViewPictureWidget(window::ViewerController& controller, QWidget* parent);
  void SetPicture(int width, int rows, int rowHeight);
  int Rows() const { return rows_; }
  int RowHeight() const { return rowHeight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  window::ViewerController& controller_;
  int rows_ = 0;
  int rowHeight_ = 8;
};

// The file viewer beside the main window: the file's name, type, size, load
// address and read error, the BASIC / Text / Hex buttons, "Save As..." and
// "Copy", and the file in the C64 font. A thin adapter: every button and
// Escape goes to the ViewerController.
class ViewerWindow : public QDialog, public window::ViewerView {
 public:
  explicit ViewerWindow(QWidget* parent);

  window::ViewerController& Controller() { return controller_; }
  QPushButton* ViewButton(text::FileView view) const { return viewButtons_[static_cast<std::size_t>(view)]; }
  QPushButton* SaveAsButton() const { return saveAs_; }
  QPushButton* CopyButton() const { return copy_; }
  ViewPictureWidget* Picture() const { return picture_; }
  QLabel* Fact(int row) const { return facts_[static_cast<std::size_t>(row)]; }
  static constexpr int kFactRows = 5;  // name, type, size, load address, read error

  // ViewerView
  void OpenViewer(const std::string& title) override;
  void CloseViewer() override;
  void ShowFacts(const window::ViewerFacts& facts) override;
  void PressViewButton(text::FileView view) override;
  void ShowViewPicture(int width, int rows, int rowHeight) override;
  void CopyText(const std::string& text) override;
  std::string AskSaveFile(const window::FileRequest& request) override;
  void ShowViewerMessage(const window::WindowMessage& message) override;

  // Escape and the close button.
  void reject() override;

 private:
  void PlaceBesideTheWindow();

  window::ViewerController controller_;
  bool placed_ = false;
  std::array<QLabel*, kFactRows> facts_{};
  QLabel* readErrorLabel_ = nullptr;
  std::array<QPushButton*, 3> viewButtons_{};
  QPushButton* saveAs_ = nullptr;
  QPushButton* copy_ = nullptr;
  QScrollArea* area_ = nullptr;
  ViewPictureWidget* picture_ = nullptr;
};

}  // namespace velmarine::ui
