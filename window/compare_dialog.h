// 「比較の基準」: the small dialog that chooses the base every report and
// the OD table are set against: none, a data set of the file read, or a
// data set of another OD file, which it reads itself.
#pragma once

#include <QDialog>
#include <QString>

#include <cstddef>
#include <memory>

#include "core/store/od_store.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvane {

class Platform;

enum class CompareSource { None, ThisFile, OtherFile };

// The base as the window keeps it.
struct CompareBase {
  CompareSource Source = CompareSource::None;
  size_t DataSet = 0;
  // OtherFile: the file read and what it holds.
  QString Path;
  std::shared_ptr<const ODStore> Other;
};

class CompareDialog final : public QDialog {
 public:
  // `store` is the file read (its data sets are offered when `hasFile`);
  // the dialog starts at `current`. `platform` and `store` must outlive it.
  CompareDialog(Platform& platform, const ODStore& store, bool hasFile, const CompareBase& current,
                QWidget* parent);

  // The base chosen, once the dialog has been accepted.
  CompareBase Chosen() const;

  // 参照: chooses the other file and reads it; shows why when it cannot.
  void ChooseOtherFile();

 private:
  void UpdateButtons();

  Platform& platform_;
  int decimals_ = 0;  // another file is read in the mode of the file read
  std::shared_ptr<const ODStore> other_;
  QString otherPath_;
  QRadioButton* optNone_ = nullptr;
  QRadioButton* optThisFile_ = nullptr;
  QRadioButton* optOtherFile_ = nullptr;
  QComboBox* cboThisFile_ = nullptr;
  QComboBox* cboOtherFile_ = nullptr;
  QLabel* lblOtherFile_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// What the window's status says of a base: 「比較の基準: 2020年」, or with
// the other file's name 「比較の基準: 2020年（base.csv）」; empty for none.
QString CompareStatusText(const CompareBase& base, const ODStore& store);

}  // namespace corvane
