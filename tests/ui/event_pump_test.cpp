#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ui/event_pump.h"
#include "ui/main_window.h"
#include "window/web_links.h"

using namespace velmarine::ui;
using namespace velmarine::window;

namespace velmarine {
namespace {

// A button that counts its clicks and paints.
class CountingButton : public QPushButton {
 public:
  CountingButton() : QPushButton("button") {
    connect(this, &QPushButton::clicked, this, [this] { ++clicks; });
  }
  int clicks = 0;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QPushButton::paintEvent(event);
  }
};

void PostClick(QWidget* widget) {
  const QPointF at(5, 5);
  const QPointF global = widget->mapToGlobal(at);
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

TEST(EventPump, RepaintsDuringLongWorkAndDropsTheInputThatArrives) {
  CountingButton button;
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  QCoreApplication::processEvents();

  EventPump pump;
  {
    EventPumpWork work(pump);
    button.update();
    pump.Pump();  // too soon after the work began
    EXPECT_EQ(pump.Pumps(), 0);
    QTest::qSleep(EventPump::kIntervalMilliseconds + 10);
    const int paintsBefore = button.paints;
    PostClick(&button);
    pump.Pump();
    EXPECT_EQ(pump.Pumps(), 1);
    EXPECT_GT(button.paints, paintsBefore);
    PostClick(&button);  // arrives after the last repaint, before the work ends
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 0);

  PostClick(&button);  // outside long work input counts as usual
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 1);
}

TEST(EventPump, RepaintsAtMostAbout30TimesASecond) {
  EventPump pump;
  EventPumpWork work(pump);
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) pump.Pump();
  EXPECT_LE(pump.Pumps(), 10);
  EXPECT_GE(pump.Pumps(), 5);
}

// Receives the addresses the window hands to the desktop.
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  QStringList opened;

 public slots:
  void Open(const QUrl& url) { opened << url.toString(); }
};

TEST(WindowLinks, EachPressOpensThePageAndTheWindowStaysUsable) {
  LinkCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const WidgetId id : {WidgetId::VisitMakerButton, WidgetId::VisitMakerButton, WidgetId::VisitArchiveButton,
                            WidgetId::DonationButton}) {
    QTest::mouseClick(static_cast<QPushButton*>(window.Widget(id)), Qt::LeftButton);
  }
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_EQ(catcher.opened, QStringList({QString::fromUtf8(WebLinks::kMakerHomePage.data()),
                                         QString::fromUtf8(WebLinks::kMakerHomePage.data()),
                                         QString::fromUtf8(WebLinks::kArchiveHomePage.data()),
                                         QString::fromUtf8(WebLinks::kDonationPage.data())}));
  EXPECT_FALSE(window.EndRequested());
  EXPECT_TRUE(window.isEnabled());
}

}  // namespace
}  // namespace velmarine

#include "event_pump_test.moc"
