// velmarine: the desktop window.

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/interrupt.h"
#include "text/program_texts.h"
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

// Qt's own options that take a value (QApplication removes them from the arguments).
bool TakesQtValue(const char* option) {
  static const char* const kOptions[] = {
      "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
      "-qwindowicon", "-qwindowtitle",       "-display",       "-style",  "-stylesheet",
      "-session",     "-geometry",           "-title"};
  for (const char* known : kOptions) {
    if (std::strcmp(option, known) == 0 ||
        (option[0] == '-' && option[1] == '-' && std::strcmp(option + 1, known) == 0))
      return true;
  }
  return false;
}

// The arguments that are not options, counted before a display is needed.
int PathArguments(int argc, char** argv) {
  int paths = 0;
  for (int i = 1; i < argc; ++i) {
    if (TakesQtValue(argv[i])) {
      ++i;
    } else if (argv[i][0] != '-' || argv[i][1] == '\0') {
      ++paths;
    }
  }
  return paths;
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
      std::printf("%s\n", velmarine::text::WindowTitle().c_str());
      return 0;
    }
  }
  if (PathArguments(argc, argv) > 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (NoDisplay()) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }

  // An export cut short by SIGINT or SIGTERM leaves no temporary file behind.
  velmarine::io::RemoveTemporaryFilesOnInterrupt(velmarine::io::InterruptEnd::Signal);
  defaultHandler = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  qInstallMessageHandler(defaultHandler);

  const QStringList arguments = QApplication::arguments();

  velmarine::ui::MainWindow window;
  window.SetEndAction([] { QCoreApplication::exit(0); });
  window.show();
  // A path that names nothing, or an option the window does not know, is said
  // in a message box; the window then opens at the top level.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const std::string argument = QFile::encodeName(arguments[i]).toStdString();
    window.Controller().OpenStartArgument(argument);
  }
  return QApplication::exec();
}
