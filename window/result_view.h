// The last report in view: a read-only table of the text that went to the
// clipboard, with buttons to copy it again and to save it.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QTableView;

namespace corvane {

class Platform;

// A report text (cells separated by TAB, lines ending in CR LF) as rows of
// cells. Line 0 is the heading. Cells that are whole numbers stand
// right-aligned, as a spreadsheet shows them.
class ReportTableModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetReport(const QString& text);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<QStringList> rows_;
  int columns_ = 0;
};

class ResultView final : public QDialog {
 public:
  // `save` writes a report to a file the user chooses (the window's one
  // save path); `platform` must outlive the view.
  ResultView(Platform& platform, std::function<void(const QString&)> save, QWidget* parent);

  // Shows `text`, replacing what was shown.
  void SetReport(const QString& text);
  const QString& Report() const { return text_; }

 private:
  Platform& platform_;
  std::function<void(const QString&)> save_;
  QString text_;
  ReportTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QWidget* buttons_ = nullptr;
};

}  // namespace corvane
