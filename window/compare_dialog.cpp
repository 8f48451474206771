/*
 * Lets the user pick what reports are set against and turns the choice into a CompareBase. The
 * constructor sets the widgets from the current base, ChooseOtherFile reads another file into a
 * store of its own, and Chosen reads the widgets back once the dialog is accepted. A row in either
 * combo box doubles as an index into a store's DataSets, so each box has to be filled from the
 * store it stands for, in the same order. The other file's store is shared by pointer between the
 * dialog and the bases made from it. CompareStatusText needs only a base and the loaded store, not
 * the dialog.
 */
#include "compare_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <new>

#include "busy_pointer.h"
#include "core/formats/od_formats.h"
#include "core/messages/messages.h"
#include "file_choice.h"
#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

// Row n of the box is DataSets[n]; Chosen depends on this when it turns the current row into a
// data set index.
void FillDataSets(QComboBox* box, const ODStore& store) {
  box->clear();
  for (const DataSetInfo& info : store.DataSets) box->addItem(QString::fromStdString(info.Name));
}

// The pointer is borrowed and lasts only as long as `store` or `base.Other`. It is null when there
// is no base, and also when the other file's store is not set.
const ODStore* BaseStore(const CompareBase& base, const ODStore& store) {
  if (base.Source == CompareSource::ThisFile) return &store;
  if (base.Source == CompareSource::OtherFile) return base.Other.get();
  return nullptr;
}

}  // namespace

CompareDialog::CompareDialog(Platform& platform, const ODStore& store, bool hasFile, const CompareBase& current,
                             QWidget* parent)
    : QDialog(parent), platform_(platform), decimals_(store.Decimals), other_(current.Other), otherPath_(current.Path) {
  setObjectName(QStringLiteral("compareDialog"));
  setWindowTitle(QString::fromUtf8(window_texts::kCompareDialogTitle));
  // Gives the widget back in its own type, so that it can be created, named and assigned in one
  // expression.
  const auto make = [this]<typename T>(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
  };
  optNone_ = make(new QRadioButton(QString::fromUtf8(window_texts::kCompareNone), this), "optCompareNone");
  optThisFile_ = make(new QRadioButton(QString::fromUtf8(window_texts::kCompareThisFile), this), "optCompareThisFile");
  optOtherFile_ = make(new QRadioButton(QString::fromUtf8(window_texts::kCompareOtherFile), this), "optCompareOtherFile");
  cboThisFile_ = make(new QComboBox(this), "cboCompareThisFile");
  cboOtherFile_ = make(new QComboBox(this), "cboCompareOtherFile");
  lblOtherFile_ = make(new QLabel(this), "lblCompareOtherFile");
  auto* choose = make(new QPushButton(QString::fromUtf8(window_texts::kCompareChooseFile), this), "cmdCompareOtherFile");

  // Without a loaded file the box stays empty, and the next line then disables its option.
  if (hasFile) FillDataSets(cboThisFile_, store);
  optThisFile_->setEnabled(cboThisFile_->count() > 0);
  if (other_) FillDataSets(cboOtherFile_, *other_);
  lblOtherFile_->setText(otherPath_.isEmpty() ? QString::fromUtf8(window_texts::kCompareNoOtherFile)
                                              : QFileInfo(otherPath_).fileName());
  // The starting choice is set before any signal is connected, because UpdateButtons uses ok_,
  // which is still null here. The direct call at the end of the constructor makes up for the
  // missed signals.
  switch (current.Source) {
    case CompareSource::None: optNone_->setChecked(true); break;
    case CompareSource::ThisFile:
      optThisFile_->setChecked(true);
      cboThisFile_->setCurrentIndex(static_cast<int>(current.DataSet));
      break;
    case CompareSource::OtherFile:
      optOtherFile_->setChecked(true);
      cboOtherFile_->setCurrentIndex(static_cast<int>(current.DataSet));
      break;
  }

  auto* grid = new QGridLayout;
  grid->addWidget(optNone_, 0, 0, 1, 3);
  grid->addWidget(optThisFile_, 1, 0, 1, 3);
  grid->addWidget(cboThisFile_, 2, 1, 1, 2);
  grid->addWidget(optOtherFile_, 3, 0, 1, 3);
  grid->addWidget(lblOtherFile_, 4, 1);
  grid->addWidget(choose, 4, 2);
  grid->addWidget(cboOtherFile_, 5, 1, 1, 2);
  // Column 0 holds nothing but the left edge of the options, so its 16 pixels indent the boxes
  // beneath them.
  grid->setColumnMinimumWidth(0, 16);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("cmdCompareOk"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(choose, &QPushButton::clicked, this, &CompareDialog::ChooseOtherFile);
  // Choosing a data set chooses its side.
  connect(cboThisFile_, &QComboBox::activated, optThisFile_, [this] { optThisFile_->setChecked(true); });
  // The activated signal comes from the user's action only, so filling a box or setting its row in
  // code leaves the options alone.
  connect(cboOtherFile_, &QComboBox::activated, optOtherFile_, [this] { optOtherFile_->setChecked(true); });
  for (QRadioButton* option : {optNone_, optThisFile_, optOtherFile_}) {
    connect(option, &QRadioButton::toggled, this, &CompareDialog::UpdateButtons);
  }
  UpdateButtons();
}

void CompareDialog::UpdateButtons() {
  // Another file is a base only once one has been read.
  ok_->setEnabled(!optOtherFile_->isChecked() || cboOtherFile_->count() > 0);
}

// Works on local objects until the read has succeeded, so a cancel or a failed read leaves the
// earlier other file, its list and the selected option as they were.
void CompareDialog::ChooseOtherFile() {
  ODFileFilter filter = ODFileFilter::Matrix;
  // Never shown: ChooseODFile hands its result over in a label, and this one takes it so that
  // lblOtherFile_ keeps the old name until the read succeeds.
  QLabel chosen;
  if (!ChooseODFile(platform_, this, &chosen, otherPath_.isEmpty() ? platform_.DocumentsDirectory() : otherPath_,
                    filter)) {
    return;
  }
  ODInputChoice choice;
  choice.Decimals = decimals_;
  // The csv entry and the all-files entry both arrive as Matrix and become Auto.
  choice.Format = filter == ODFileFilter::LongTable ? ODFormat::Long
                  : filter == ODFileFilter::Omx     ? ODFormat::Omx
                                                    : ODFormat::Auto;
  // A new store rather than the old one refilled, since a CompareBase given out earlier may still
  // share the old one.
  auto store = std::make_shared<ODStore>();
  ReadResult read;
  {
    // The inner block ends the busy pointer before a message can appear.
    BusyPointer busy(platform_);
    try {
      read = ReadODInput(HiddenValue(&chosen).toStdString(), *store, choice);
    } catch (const std::bad_alloc&) {
      // Running out of memory becomes an ordinary rejected read, because an exception must not
      // leave a slot that Qt calls.
      read = ReadResult(ReadStatus::Rejected, std::string(messages::kReadOutOfMemory));
    }
  }
  // A read that succeeds without any data set is refused too, as it offers nothing to compare
  // with. Such a read has no failure message to show, so a fixed text is used.
  if (!read.Ok() || store->DataSets.empty()) {
    const QString message = QString::fromStdString(read.Ok() ? window_texts::kCompareNoDataSet : read.Message);
    if (read.Details.empty()) {
      platform_.ShowMessage(this, MessageStyle::Warning, message);
    } else {
      platform_.ShowMessageWithDetails(this, MessageStyle::Warning, message, QString::fromStdString(read.Details));
    }
    return;
  }
  // From here `store` is null, which is why the box is filled from *other_.
  other_ = std::move(store);
  otherPath_ = HiddenValue(&chosen);
  lblOtherFile_->setText(chosen.text());
  FillDataSets(cboOtherFile_, *other_);
  optOtherFile_->setChecked(true);
  // If the other-file option was already on, setChecked raises no signal, and OK would stay
  // disabled without this call.
  UpdateButtons();
}

// A box without a current row gives -1, and the result is then the default base, None. With the
// other-file option on and the third row current, the result is OtherFile with DataSet 2, together
// with the path and the shared store.
CompareBase CompareDialog::Chosen() const {
  CompareBase base;
  if (optThisFile_->isChecked() && cboThisFile_->currentIndex() >= 0) {
    base.Source = CompareSource::ThisFile;
    base.DataSet = static_cast<size_t>(cboThisFile_->currentIndex());
  } else if (optOtherFile_->isChecked() && other_ && cboOtherFile_->currentIndex() >= 0) {
    base.Source = CompareSource::OtherFile;
    base.DataSet = static_cast<size_t>(cboOtherFile_->currentIndex());
    base.Path = otherPath_;
    base.Other = other_;
  }
  return base;
}

// An index past the end gives an empty text as well: DataSet 3 in a store of three data sets names
// nothing.
QString CompareStatusText(const CompareBase& base, const ODStore& store) {
  const ODStore* from = BaseStore(base, store);
  if (from == nullptr || base.DataSet >= from->DataSets.size()) return {};
  const QString name = QString::fromStdString(from->DataSets[base.DataSet].Name);
  if (base.Source == CompareSource::ThisFile) return QString::fromUtf8(window_texts::kCompareStatus).arg(name);
  // Both values go into one arg call, so a "%2" inside a data set's name is not taken for the file
  // name's place.
  return QString::fromUtf8(window_texts::kCompareStatusOtherFile).arg(name, QFileInfo(base.Path).fileName());
}

}  // namespace corvane
