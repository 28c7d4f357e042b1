#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace velmarine::test {

// Answers the requesters, message boxes and progress dialogs a window opens
// while a test's click runs: they run their own event loops, so the steps run
// from a timer, in order, each once its dialog is there. A step returns false
// while its dialog has not shown yet. Steps never block: what opens a dialog
// of its own (accepting a save requester may ask before replacing a file) is
// done Later, so the next step can answer that dialog.
class ModalScript {
 public:
  using Step = std::function<bool()>;

  // A step that has not come after this long fails the test, and the dialogs
  // that are open are closed, so that the test ends instead of hanging.
  static constexpr int kStepWaitMs = 20000;

  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    waiting_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      while (!steps_.empty() && steps_.front()()) {
        steps_.pop_front();
        ++stepsDone_;
        waiting_.start();
      }
      if (!steps_.empty() && waiting_.elapsed() > kStepWaitMs) {
        ADD_FAILURE() << "step " << stepsDone_ + 1 << " of the dialog script did not come within " << kStepWaitMs
                      << " ms";
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        waiting_.start();
        return;
      }
      if (steps_.empty()) timer_.stop();
    });
    timer_.start();
  }

  bool Done() const { return steps_.empty(); }

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  QElapsedTimer waiting_;
  int stepsDone_ = 0;
};

// Runs action once the current step has returned.
inline void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// The modal dialog of type T the user sees now, or null.
template <typename T>
T* ActiveModal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Accepts a file requester with `path` chosen (a file, or with `folder` the
// folder it opens), as a user does: the folder is opened and the name typed
// into the name field, in the same turn of the event loop as the accept.
// (selectFile leaves the name field alone while it has the focus, which a
// save requester gives it once shown, so it cannot be used here.)
inline void AcceptRequester(QFileDialog* dialog, const std::string& path, bool folder = false) {
  Later([dialog, path, folder] {
    const QString chosen = QString::fromStdString(path);
    if (folder) {
      dialog->setDirectory(chosen);
    } else {
      const QFileInfo file(chosen);
      dialog->setDirectory(file.absolutePath());
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) {
        ADD_FAILURE() << "the file requester has no name field";
        dialog->reject();
        return;
      }
      name->setText(file.fileName());
      const QStringList selected = dialog->selectedFiles();
      if (selected.size() != 1 || QFileInfo(selected.front()) != file) {
        ADD_FAILURE() << "the file requester would give " << selected.join(", ").toStdString() << ", not " << path;
      }
    }
    static_cast<QDialog*>(dialog)->accept();
  });
}

}  // namespace velmarine::test
