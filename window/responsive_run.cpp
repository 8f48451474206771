#include "responsive_run.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "window_texts.h"

namespace corvane {
namespace {

// The box of a long read: the text, a bar of the share done (a moving bar
// while that is not known) and, when the work can be stopped, 「中止」,
// which Esc presses too. The title bar's close does nothing: the box goes
// when the work has ended.
class ProgressBox final : public QDialog {
 public:
  ProgressBox(QWidget* owner, std::function<void()> stop) : QDialog(owner), stop_(std::move(stop)) {
    setObjectName(QString::fromLatin1(kProgressBoxName));
    setWindowTitle(QString::fromUtf8(window_texts::kProgramName));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("lblProgress"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("barProgress"));
    bar_->setFormat(QStringLiteral("%p%"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    if (stop_) {
      stopButton_ = new QPushButton(QString::fromUtf8(window_texts::kStopRead), this);
      stopButton_->setObjectName(QString::fromLatin1(kStopButtonName));
      QObject::connect(stopButton_, &QPushButton::clicked, this, [this] { reject(); });
      auto* buttons = new QHBoxLayout;
      buttons->addStretch();
      buttons->addWidget(stopButton_);
      layout->addLayout(buttons);
    }
    setMinimumWidth(360);
  }
  void Show(const WorkProgress& progress) {
    text_->setText(progress.Text);
    if (progress.Percent < 0) {
      bar_->setRange(0, 0);
      bar_->setTextVisible(false);
    } else {
      bar_->setRange(0, 100);
      bar_->setValue(progress.Percent);
      bar_->setTextVisible(true);
    }
  }
  // Esc and 「中止」: the work is asked to stop, once; the box stays until it has.
  void reject() override {
    if (!stop_ || !stopButton_->isEnabled()) return;
    stopButton_->setEnabled(false);
    stop_();
  }

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  std::function<void()> stop_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* stopButton_ = nullptr;
};

// The longest the box waits to be mapped before it goes on without.
constexpr qint64 kExposeWait = 1000;

bool IsExposed(const QWidget& widget) {
  const QWindow* window = widget.windowHandle();
  return window != nullptr && window->isExposed();
}

}  // namespace

void RunResponsively(QWidget* owner, const std::function<void()>& work, const std::function<WorkProgress()>& progress,
                     const std::function<void()>& stop) {
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  // A jthread, so that the work is waited for on every way out, also when
  // this side throws (the progress text, the box): the work uses what this
  // frame holds.
  std::jthread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true);
    // Queued, so it reaches the loop on its own thread even before the loop
    // has started; a loop that has ended meanwhile drops it with itself.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  QTimer delay;
  delay.setSingleShot(true);
  QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
  delay.start(kProgressDelay);
  if (!done.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);

  std::unique_ptr<ProgressBox> box;
  QTimer refresh;
  if (!done.load()) {
    box = std::make_unique<ProgressBox>(owner, stop);
    box->Show(progress());
    QObject::connect(&refresh, &QTimer::timeout, box.get(), [&] { box->Show(progress()); });
    refresh.start(100);
    box->show();
    box->raise();
    // Painted at once, not at the loop's first turn, which busy reader
    // threads can hold off. Under a window manager the box is mapped only
    // once the manager has framed it, and a paint before that is lost: the
    // box waits (briefly) to be exposed, then paints.
    QElapsedTimer shown;
    shown.start();
    while (!done.load() && !IsExposed(*box) && shown.elapsed() < kExposeWait) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    box->repaint();
    // The modal box holds off the input now; a quit of the whole program
    // ends this loop early, and the join below still waits for the work.
    if (!done.load()) loop.exec();
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace corvane
