#include "main_window.h"

#include <QMenuBar>
#include <QScreen>

#include "frm_od.h"
#include "menu_bar.h"
#include "platform.h"
#include "report_saving.h"
#include "result_view.h"

namespace corvane {
namespace {

QString AboutText() {
  return QStringLiteral("Corvane バージョン " CORVANE_VERSION "\n"
                        "OD行列ファイルを集計し、結果をクリップボードに出力します。\n\n"
                        "Qt %1 を使用しています。Qt は GNU LGPL バージョン 3 のもとで提供されています"
                        "（https://www.qt.io/licensing/）。")
      .arg(QString::fromLatin1(qVersion()));
}

}  // namespace

MainWindow::MainWindow(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setObjectName(QStringLiteral("mainWindow"));
  form_ = new FrmOD(platform, this);
  setWindowTitle(form_->windowTitle());
  setWindowIcon(form_->windowIcon());
  setCentralWidget(form_);
  connect(form_, &FrmOD::ReportDelivered, this, [this](const QString& text) {
    lastReport_ = text;
    if (resultView_ != nullptr) resultView_->SetReport(text);
  });
  connect(form_, &FrmOD::ResultViewRequested, this, &MainWindow::LastResultCommand);
  BuildMenuBar(*this);
  // The client area below the menu bar is exactly the form's fixed size.
  setFixedSize(form_->width(), form_->height() + menuBar()->sizeHint().height());
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    if (const QScreen* shownOn = screen()) {
      move(shownOn->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
  }
  QMainWindow::showEvent(event);
}

void MainWindow::SaveResultCommand() {
  if (!lastReport_.isEmpty()) SaveReport(lastReport_, this);
}

void MainWindow::SaveReport(const QString& text, QWidget* owner) {
  (void)SaveReportText(platform_, owner, text, platform_.DocumentsDirectory());
}

void MainWindow::LastResultCommand() {
  if (lastReport_.isEmpty()) return;
  if (resultView_ == nullptr) {
    resultView_ = new ResultView(platform_, [this](const QString& text) { SaveReport(text, resultView_); }, this);
    resultView_->SetReport(lastReport_);
  }
  resultView_->show();
  resultView_->raise();
  resultView_->activateWindow();
}

void MainWindow::AboutCommand() { platform_.ShowMessage(this, MessageStyle::Plain, AboutText()); }

}  // namespace corvane
