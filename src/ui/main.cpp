// velmarine: the desktop window.

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program_texts.h"
#include "ui/main_window.h"

namespace {

constexpr const char* kNoDisplay =
    "velmarine: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set, or the "
    "display cannot be reached).\nFor work without a window use velmarine-cli (velmarine-cli --help).\n";

constexpr const char* kUsage =
    "Usage: velmarine [PATH]\n"
    "Opens the window. PATH, a folder, opens the file browser there; PATH, a disk image, opens its folder\n"
    "with the disk selected and shown.\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display Qt would abort the program; say what to use instead.
bool NoDisplay() {
  if (Set("QT_QPA_PLATFORM")) return false;  // a platform chosen on purpose (offscreen, vnc, ...)
  return !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

QtMessageHandler defaultHandler = nullptr;

// A display that is set but cannot be reached ends in Qt's fatal message;
// end with the same explanation and status 1 instead of an abort.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplay, stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (defaultHandler != nullptr) defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", velmarine::WindowTitle().c_str());
      return 0;
    }
  }
  if (NoDisplay()) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }

  defaultHandler = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  qInstallMessageHandler(defaultHandler);

  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  velmarine::MainWindow window;
  window.SetEndAction([] { QCoreApplication::exit(0); });
  window.show();
  if (arguments.size() == 2) {
    const std::string path = QFile::encodeName(arguments[1]).toStdString();
    if (!window.Controller().OpenPath(path)) {
      std::fprintf(stderr, "velmarine: %s: no such file or folder\n", path.c_str());
    }
  }
  return QApplication::exec();
}
