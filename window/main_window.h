// The program's top-level window: the menu bar above the fixed client area
// (FrmOD), and the commands that live around it rather than in it.
//
// The client area keeps its fixed size and every control its place; the
// window is exactly the client area plus the menu bar (and the status line
// of a comparison while one is set), and the user cannot resize it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QStatusBar;

namespace corvane {

class FrmOD;
class Platform;
class ResultView;
class ZoneFinder;
class MapWindow;

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // `platform` must outlive the window.
  explicit MainWindow(Platform& platform, QWidget* parent = nullptr);

  FrmOD& Form() const { return *form_; }
  // The result view once it has been opened, else nullptr.
  ResultView* Results() const { return resultView_; }
  ZoneFinder* Finder() const { return finder_; }

  // The text of the last report that reached the clipboard; empty before
  // the first one.
  const QString& LastReport() const { return lastReport_; }

  // Reads the files given at start: the first as the OD matrix file, the
  // second as the group definition file; any further ones are ignored.
  void OpenStartupFiles(const QStringList& paths);

  // The commands of the menus that no button has.
  void SaveResultCommand();
  void LastResultCommand();
  void FindZonesCommand();
  // 「地区の形を開く…」: a zone file for the map, then the map; 「地図」: the map.
  void ReadZoneFileCommand();
  void ReadZoneFileAt(const QString& path);
  void MapCommand();
  MapWindow* Map() const { return map_; }
  void AboutCommand();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Files dropped on the OD matrix file's frame are read as OD matrix files,
  // on the group file's frame as group files; elsewhere as at start.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FitToClientArea();
  // 「比較の基準: …」 in a status line while a base is set.
  void ShowCompareStatus(const QString& status);
  // Every save of a result, from the menu or the result view, comes here.
  void SaveReport(const QString& text, QWidget* owner);
  // The last report is the OD table or a comparison, shaded by value.
  bool LastReportShaded() const;

  Platform& platform_;
  FrmOD* form_ = nullptr;
  QString lastReport_;
  bool lastRowHeadings_ = true;
  ResultView* resultView_ = nullptr;  // made on first use
  ZoneFinder* finder_ = nullptr;      // made on first use
  MapWindow* map_ = nullptr;          // made on first use
  QStatusBar* statusLine_ = nullptr;  // made when a base is first set
  bool centred_ = false;
  // Closing was asked for during a read: done once the read has ended.
  bool closeAfterRead_ = false;
};

}  // namespace corvane
