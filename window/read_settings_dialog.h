// 「読み込み設定」: how a long table or an OMX file is read.
// For a long table, chosen from its first lines: they stand in a table with
// a drop-down of each column's role above it (the reader's guess until the
// user changes one), the header line, and the zones and data sets that
// reading those lines gives, kept up to date with every change.
// For an OMX file, chosen from what it holds: the lookup that names the
// zones, and the matrices read as data sets, in the order they stand.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "core/formats/long_table_reader.h"
#include "core/formats/od_formats.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace corvane {

class ReadSettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  // The lines shown in the table.
  static constexpr int kLinesShown = 20;

  // The dialog for the file at `path`, starting from how `current` reads
  // it: an OMX file's when `current` reads one (or leaves the shape to a
  // file that has HDF5's signature), else a long table's.
  ReadSettingsDialog(const QString& path, const ODInputChoice& current, QWidget* parent = nullptr);

  // The reading the dialog stands at. A long table, with the columns as
  // chosen (none named while every role is the guess); or `current` with
  // the OMX choice (no lookup named while it is the one the reader takes
  // by itself, no matrices while they are all of them in the file's order).
  ODInputChoice Chosen() const;
  bool ForOmx() const { return omx_; }

  // The columns as they stand, and the role drop-down of column `c`.
  const LongPreview& Preview() const { return preview_; }
  QComboBox* RoleBox(int c) const;

 private:
  // Looks at the lines again with `choice`, then shows what it found.
  void Update(const LongColumnChoice& choice);
  // After the drop-down of column `changed` changed: every column's role as
  // the drop-downs say, that column's first.
  void RolesChanged(size_t changed);
  void HeaderLineChanged(int line);

  // The OMX file's page, for the file `source` reads (none: it could not
  // be opened), and what its controls say.
  void BuildOmxPage(const ByteSource* source, const std::string& localPath);
  OmxChoice OmxChosen() const;
  void MoveMatrix(int by);
  void OmxChanged();

  ODInputChoice base_;
  std::string head_;
  std::string openProblem_;  // why the file cannot be looked at, or empty
  LongColumnChoice choice_;
  LongPreview preview_;
  bool updating_ = false;

  QSpinBox* spnHeaderLine_ = nullptr;
  QTableWidget* tblLines_ = nullptr;
  QLabel* lblCounts_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::vector<QComboBox*> roles_;

  bool omx_ = false;
  OmxContents omxContents_;
  QComboBox* cboLookup_ = nullptr;
  QListWidget* lstMatrices_ = nullptr;
  QPushButton* cmdMatrixUp_ = nullptr;
  QPushButton* cmdMatrixDown_ = nullptr;
};

}  // namespace corvane
