#include "main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <optional>

#include "file_history.h"
#include "frm_od.h"
#include "menu_bar.h"
#include "platform.h"
#include "report_saving.h"
#include "result_view.h"
#include "window_placement.h"
#include "window_texts.h"
#include "zone_finder.h"
#if CORVANE_WITH_MAP
#include "map_window.h"
#endif
#include "core/messages/messages.h"

namespace corvane {
namespace {

// How long after the first show the frame is taken as known.
constexpr std::chrono::milliseconds kFrameKnownDelay{300};

QString AboutText() {
  return QString::fromUtf8(window_texts::kAbout).arg(QStringLiteral(CORVANE_VERSION), QString::fromLatin1(qVersion()));
}

// The local files among dragged data, in their order.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace

MainWindow::MainWindow(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setObjectName(QStringLiteral("mainWindow"));
  form_ = new FrmOD(platform, this);
  setWindowTitle(form_->windowTitle());
  setWindowIcon(form_->windowIcon());
  // The form keeps its fixed size inside a scroll area, which only shows
  // its bars on a screen too small for the window.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollClient"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(false);
  scroll->setWidget(form_);
  setCentralWidget(scroll);
  connect(form_, &FrmOD::ReportDelivered, this, [this](const QString& text, bool rowHeadings) {
    lastReport_ = text;
    lastRowHeadings_ = rowHeadings;
    // A hidden view only takes the text; it lays it out when shown.
    if (resultView_ != nullptr) resultView_->SetReport(text, rowHeadings, form_->LastBlockTitles(), LastReportShaded());
  });
  connect(form_, &FrmOD::ResultViewRequested, this, &MainWindow::LastResultCommand);
  connect(form_, &FrmOD::ReadEnded, this, [this] {
    if (closeAfterRead_) close();
  });
  connect(form_, &FrmOD::CompareBaseChanged, this, &MainWindow::ShowCompareStatus);
  form_->SetZoneFileReader([this](const QString& path) { ReadZoneFileAt(path); });
  BuildMenuBar(*this);
  setAcceptDrops(true);
  FitToClientArea();
  // Maximising would only add empty space.
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void MainWindow::FitToClientArea() {
  // The client area below the menu bar (and above the status line, while
  // one shows) is exactly the form's fixed size.
  // On a screen whose free area is smaller, the window takes that area and
  // the client area scrolls.
  const int status = statusLine_ != nullptr && statusLine_->isVisible() ? statusLine_->sizeHint().height() : 0;
  // The menu bar takes the height it has at the form's width, which on
  // Windows' own style is a pixel more than its hint.
  const int menu = std::max(menuBar()->sizeHint().height(), menuBar()->heightForWidth(form_->width()));
  const QSize whole(form_->width(), form_->height() + menu + status);
  setFixedSize(FittedSize(whole, AvailableRoom(this), style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

void MainWindow::ShowCompareStatus(const QString& status) {
  // The status line is there only while a base is set, so that the window
  // keeps its size otherwise.
  if (statusLine_ == nullptr && status.isEmpty()) return;
  if (statusLine_ == nullptr) {
    statusLine_ = new QStatusBar(this);
    statusLine_->setObjectName(QStringLiteral("statusCompare"));
    statusLine_->setSizeGripEnabled(false);
    setStatusBar(statusLine_);
  }
  statusLine_->showMessage(status);
  statusLine_->setVisible(!status.isEmpty());
  FitToClientArea();
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    // The screen is known now: fitted to it, and centred within its free
    // area, the title bar never above it.
    FitToClientArea();
    move(CentredPosition(AvailableArea(this), size() + FrameExtra(this)));
    // The window manager tells the frame's size only once the window is up,
    // and may have put it elsewhere: once it is known, the window is fitted
    // to it and brought inside the free area again where it is not.
    QTimer::singleShot(kFrameKnownDelay, this, [this] {
      const QRect area = AvailableArea(this);
      FitToClientArea();
      if (!area.contains(frameGeometry())) move(CentredPosition(area, frameGeometry().size()));
    });
  }
  QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A read under way is stopped; the window closes once it has ended.
  if (form_->IsReading()) {
    closeAfterRead_ = true;
    form_->StopReading();
    event->ignore();
    return;
  }
  if (!lastReport_.isEmpty() && !platform_.KeepClipboard(lastReport_)) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromUtf8(window_texts::kClipboardNotKept));
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::OpenStartupFiles(const QStringList& paths) {
  if (paths.size() >= 1) form_->ReadODFileAt(paths[0]);
  if (paths.size() >= 2) form_->ReadGroupDefFileAt(paths[1]);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!form_->IsReading() && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  // One command at a time: a drop while a file is being read is refused.
  if (files.isEmpty() || form_->IsReading()) return;
  event->acceptProposedAction();
  // The frame under the drop names the kind; anywhere else, as at start.
  const std::optional<FileKind> kind = form_->FileRowHolding(childAt(event->position().toPoint()));
  // The read runs after the drop has finished, so that the program the
  // files came from is not kept waiting through the read and its messages.
  QTimer::singleShot(0, this, [this, files, kind] {
    if (!kind) {
      OpenStartupFiles(files);
    } else if (*kind == FileKind::ODMatrix) {
      form_->ReadODFileAt(files.front());
    } else {
      form_->ReadGroupDefFileAt(files.front());
    }
  });
}

void MainWindow::SaveResultCommand() {
  if (!lastReport_.isEmpty()) SaveReport(lastReport_, this);
}

void MainWindow::SaveReport(const QString& text, QWidget* owner) {
  // A workbook of the last report: its sheets from the text, its notes from
  // what the report was made of.
  const WorkbookWriter workbook = [this, &text](const std::string& path, std::string& message) {
    const auto& origin = form_->LastReportOrigin();
    if (!origin) {
      message = window_texts::kSaveNoReport;
      return false;
    }
    WorkbookTable table = origin->Table;
    table.SetText(text.toStdString());
    std::vector<WorkbookTable> tables;
    tables.push_back(std::move(table));
    const ReportWorkbook book(std::move(tables), origin->Record);
    return WriteXlsx(book.Sheets(), path, message);
  };
  // The dialog starts where the last result went, in its format, in this
  // run or an earlier one.
  FileHistory history;
  const QString lastFolder = history.LastSaveFolder();
  const SaveStart start(lastFolder.isEmpty() ? platform_.DocumentsDirectory() : lastFolder,
                        SaveFormatNamed(history.LastSaveFormat()));
  SaveChoice saved;
  if (SaveReportText(platform_, owner, text, start, workbook, &saved)) {
    const auto index = static_cast<size_t>(saved.FilterIndex);
    const SaveFormat& format = SaveFormats()[index];
    form_->NoteReportSaved({saved.FullPath.toStdString(), format.FormatName, format.EncodingName});
    history.NoteSaved(saved.FullPath, SaveFormatKey(index));
  }
}

bool MainWindow::LastReportShaded() const {
  const auto& origin = form_->LastReportOrigin();
  return origin && origin->Table.Shaded();
}

void MainWindow::LastResultCommand() {
  if (lastReport_.isEmpty()) return;
  if (resultView_ == nullptr) {
    resultView_ = new ResultView(platform_, [this](const QString& text) { SaveReport(text, resultView_); }, this);
    resultView_->SetReport(lastReport_, lastRowHeadings_, form_->LastBlockTitles(), LastReportShaded());
  }
  if (!resultView_->isVisible()) {
    // Laid out first, so that it opens at its size beside the window.
    resultView_->LayOut();
    PlaceBeside(resultView_, this);
    resultView_->show();
  }
  resultView_->raise();
  resultView_->activateWindow();
}

void MainWindow::FindZonesCommand() {
  if (finder_ == nullptr) {
    finder_ = new ZoneFinder(*form_, this);
    // Beside the window, where it hides none of the lists it works on.
    finder_->resize(finder_->size().boundedTo(AvailableRoom(this)));
    PlaceBeside(finder_, this);
  }
  finder_->show();
  finder_->raise();
  finder_->activateWindow();
  finder_->FocusQuery();
}

#if CORVANE_WITH_MAP
void MainWindow::MapCommand() {
  if (map_ == nullptr) {
    map_ = new MapWindow(*form_, platform_, this);
    map_->resize(map_->size().boundedTo(AvailableRoom(this)));
    PlaceBeside(map_, this);
  }
  map_->show();
  map_->raise();
  map_->activateWindow();
}

void MainWindow::ReadZoneFileCommand() {
  const QString start = map_ != nullptr && map_->HasZones() ? map_->ZonesPath() : form_->History().LastFolder();
  const auto chosen = platform_.ChooseOpenFile(this, start, QString::fromUtf8(window_texts::kZoneFileTitle),
                                               {QString::fromUtf8(window_texts::kZoneFileFilter),
                                                QString::fromUtf8(window_texts::kZoneFileAll)});
  if (chosen) ReadZoneFileAt(chosen->FullPath);
}

void MainWindow::ReadZoneFileAt(const QString& path) {
  MapCommand();
  if (map_->ReadZones(path)) {
    FileHistory history;
    history.NoteChosen(path);
    history.NoteRead(FileKind::Zones, path);
  }
}
#else
// A build without GDAL draws no map: each command says so.
void MainWindow::MapCommand() {
  platform_.ShowMessage(this, MessageStyle::Warning, QString::fromUtf8(messages::kZoneFilesUnavailable).trimmed());
}
void MainWindow::ReadZoneFileCommand() { MapCommand(); }
void MainWindow::ReadZoneFileAt(const QString&) { MapCommand(); }
#endif

void MainWindow::AboutCommand() { platform_.ShowMessage(this, MessageStyle::Plain, AboutText()); }

}  // namespace corvane
