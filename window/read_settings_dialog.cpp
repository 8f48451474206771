/*
 * Lets the user settle how a file is read, on one of two pages. On the table page, a change of
 * role or header line goes through Update, which previews the kept head of the file again and
 * rebuilds the drop-downs. On the OMX page, the contents are listed once, and OmxChanged derives
 * buttons and counts from the list as it stands. A problem with opening or listing the file lands
 * in openProblem_, which replaces the counts and keeps OK disabled. Chosen lays the result over
 * the choice the dialog was opened with.
 */
#include "read_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/formats/read_file.h"
#include "core/text/utf8.h"
#include "window_texts.h"

namespace corvane {
namespace {

// The roles in the order the drop-downs offer them.
constexpr LongRole kRoles[] = {LongRole::Origin, LongRole::OriginName, LongRole::Destination, LongRole::DestinationName,
                               LongRole::DataSet, LongRole::Value, LongRole::Split, LongRole::Unused};

// A role that the drop-downs do not offer falls back to the last of the eight entries, Unused at
// index 7, so the result is a valid index in each case.
int RoleIndex(LongRole role) {
  const auto* at = std::find(std::begin(kRoles), std::end(kRoles), role);
  return at == std::end(kRoles) ? static_cast<int>(std::size(kRoles)) - 1 : static_cast<int>(at - std::begin(kRoles));
}

}  // namespace

ReadSettingsDialog::ReadSettingsDialog(const QString& path, const ODInputChoice& current, QWidget* parent)
    : QDialog(parent), base_(current), choice_(current.Columns) {
  setObjectName(QStringLiteral("readSettingsDialog"));
  setWindowTitle(QString::fromUtf8(window_texts::kReadSettingsTitle));

  SystemError error;
  const std::string localPath = path.toStdString();
  const std::unique_ptr<FileByteSource> source = FileByteSource::Open(localPath, error);
  // A file that cannot be opened does not end the construction: the page is still built, with the
  // message where the counts would stand.
  if (source == nullptr) openProblem_ = CannotOpenMessage(localPath, error);
  // Under Auto the signature decides, and a file that cannot be opened gets the table page. Any
  // other format named by the caller is followed without looking at the bytes.
  omx_ = current.Format == ODFormat::Omx ||
         (current.Format == ODFormat::Auto && source != nullptr && HasHdf5Signature(*source));

  auto* file = new QLabel(QFileInfo(path).fileName(), this);
  file->setObjectName(QStringLiteral("lblReadSettingsFile"));
  lblCounts_ = new QLabel(this);
  lblCounts_->setObjectName(QStringLiteral("lblReadSettingsCounts"));
  lblCounts_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("cmdReadSettingsOk"));
  ok_->setText(QString::fromUtf8(window_texts::kReadSettingsRead));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(window_texts::kReadSettingsCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file);

  if (omx_) {
    // Must come before the rows below, which place the combo box, list and buttons it creates. The
    // source lives only as long as this constructor, so the page keeps what it needs in
    // omxContents_.
    BuildOmxPage(source.get(), localPath);
    auto* lookupLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsLookup), this);
    lookupLabel->setBuddy(cboLookup_);
    auto* lookupRow = new QHBoxLayout;
    lookupRow->addWidget(lookupLabel);
    lookupRow->addWidget(cboLookup_, 1);
    auto* matricesLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsMatrices), this);
    matricesLabel->setBuddy(lstMatrices_);
    matricesLabel->setWordWrap(true);
    auto* moves = new QVBoxLayout;
    moves->addWidget(cmdMatrixUp_);
    moves->addWidget(cmdMatrixDown_);
    moves->addStretch(1);
    auto* matricesRow = new QHBoxLayout;
    matricesRow->addWidget(lstMatrices_, 1);
    matricesRow->addLayout(moves);
    layout->addLayout(lookupRow);
    layout->addWidget(matricesLabel);
    layout->addLayout(matricesRow, 1);
    layout->addWidget(lblCounts_);
    layout->addWidget(buttons);
    resize(560, 380);
    // The list was filled before its signals were connected, so the label and the buttons get
    // their first state here. lblCounts_ and ok_ must exist by now.
    OmxChanged();
    return;
  }

  if (source != nullptr) {
    head_ = PreviewHead(*source);
    // The file may open and still fail while its head is read; the error is known only after
    // PreviewHead.
    if (source->ReadError()) openProblem_ = CannotOpenMessage(localPath, source->ReadError());
  }
  spnHeaderLine_ = new QSpinBox(this);
  spnHeaderLine_->setObjectName(QStringLiteral("spnHeaderLine"));
  auto* headerLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsHeaderLine), this);
  headerLabel->setBuddy(spnHeaderLine_);
  auto* rolesLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsRoles).arg(kLinesShown), this);
  tblLines_ = new QTableWidget(this);
  tblLines_->setObjectName(QStringLiteral("tblReadSettingsLines"));
  tblLines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblLines_->horizontalHeader()->setVisible(false);

  auto* headerRow = new QHBoxLayout;
  headerRow->addWidget(headerLabel);
  headerRow->addWidget(spnHeaderLine_);
  headerRow->addStretch(1);
  layout->addLayout(headerRow);
  layout->addWidget(rolesLabel);
  layout->addWidget(tblLines_, 1);
  layout->addWidget(lblCounts_);
  layout->addWidget(buttons);
  resize(720, 520);

  connect(spnHeaderLine_, &QSpinBox::valueChanged, this, &ReadSettingsDialog::HeaderLineChanged);
  Update(choice_);
}

// With a null source omxContents_ stays empty, yet all the widgets are created, because the layout
// and OmxChanged use them without a null check.
void ReadSettingsDialog::BuildOmxPage(const ByteSource* source, const std::string& localPath) {
  std::string message;
  if (source != nullptr && !ListOmxContents(*source, localPath, omxContents_, message)) openProblem_ = message;
  const OmxChoice& current = base_.Omx;
  // For display only. The items carry the name's own bytes as data, so that a choice matches the
  // name in the file even where the text shown was repaired.
  const auto shown = [](const std::string& name) {
    std::string repaired;
    RepairUtf8(name, repaired);
    return QString::fromStdString(repaired);
  };

  // The lookups that fit, each with its first names, then those that do
  // not, which cannot be chosen; the choice is the one named, else the
  // first that fits, which the reader takes by itself.
  cboLookup_ = new QComboBox(this);
  cboLookup_->setObjectName(QStringLiteral("cboOmxLookup"));
  bool anyFits = false;
  for (const OmxLookupEntry& lookup : omxContents_.Lookups) anyFits = anyFits || lookup.Fits;
  // A combo box makes the first item it receives the current one. This entry with its empty name
  // therefore stays chosen when no lookup fits; otherwise the first fitting lookup does.
  if (!anyFits) {
    cboLookup_->addItem(QString::fromUtf8(window_texts::kReadSettingsNoLookup).arg(omxContents_.Zones), QByteArray());
  }
  for (const bool fits : {true, false}) {
    for (const OmxLookupEntry& lookup : omxContents_.Lookups) {
      if (lookup.Fits != fits) continue;
      QStringList first;
      for (const std::string& name : lookup.First) first << QString::fromStdString(name);
      const QString text = fits ? QString::fromUtf8(window_texts::kReadSettingsLookupEntry).arg(shown(lookup.Name), first.join(QStringLiteral(", ")))
                                : QString::fromUtf8(window_texts::kReadSettingsLookupUnfit).arg(shown(lookup.Name)).arg(lookup.Length);
      cboLookup_->addItem(text, QByteArray::fromStdString(lookup.Name));
      if (!fits) {
        // QComboBox has no call to disable one entry, so the flag is set on the item of its
        // standard model.
        auto* model = qobject_cast<QStandardItemModel*>(cboLookup_->model());
        if (model != nullptr) model->item(cboLookup_->count() - 1)->setEnabled(false);
      }
      // A lookup named earlier that no longer fits is not selected, and the box stays on its first
      // entry.
      if (fits && lookup.Name == current.Lookup) cboLookup_->setCurrentIndex(cboLookup_->count() - 1);
    }
  }

  // The matrices: those chosen, in their order, ticked, then the others
  // in the file's order, ticked when nothing was chosen and they can be read.
  lstMatrices_ = new QListWidget(this);
  lstMatrices_->setObjectName(QStringLiteral("lstOmxMatrices"));
  lstMatrices_->setDragDropMode(QAbstractItemView::InternalMove);
  // Holds pointers into omxContents_.Matrices, which must not change while the list is filled. For
  // matrices A, B, C and an earlier choice of C, A the order becomes C, A, B, with B unticked.
  // Names that are gone or no longer fit are skipped in this first pass; if none is left, `chosen`
  // is 0 and every fitting matrix starts ticked.
  std::vector<const OmxMatrixEntry*> order;
  for (const std::string& name : current.Matrices) {
    for (const OmxMatrixEntry& matrix : omxContents_.Matrices) {
      if (matrix.Name == name && matrix.Fits) order.push_back(&matrix);
    }
  }
  const size_t chosen = order.size();
  for (const OmxMatrixEntry& matrix : omxContents_.Matrices) {
    if (std::find(order.begin(), order.end(), &matrix) == order.end()) order.push_back(&matrix);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const OmxMatrixEntry& matrix = *order[i];
    auto* item = new QListWidgetItem(matrix.Fits ? shown(matrix.Name)
                                                 : QString::fromUtf8(window_texts::kReadSettingsMatrixUnfit).arg(shown(matrix.Name)),
                                     lstMatrices_);
    item->setData(Qt::UserRole, QByteArray::fromStdString(matrix.Name));
    if (matrix.Fits) {
      // Setting the flags replaces the defaults. ItemIsDropEnabled is left out so that a dragged
      // row lands between others, not on one of them.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
      item->setCheckState(i < chosen || chosen == 0 ? Qt::Checked : Qt::Unchecked);
    } else {
      // No check state is set either, so checkState() reads Unchecked and the row never counts as
      // ticked.
      item->setFlags(Qt::NoItemFlags);
    }
  }
  if (lstMatrices_->count() > 0) lstMatrices_->setCurrentRow(0);

  cmdMatrixUp_ = new QPushButton(QString::fromUtf8(window_texts::kReadSettingsUp), this);
  cmdMatrixUp_->setObjectName(QStringLiteral("cmdOmxMatrixUp"));
  cmdMatrixDown_ = new QPushButton(QString::fromUtf8(window_texts::kReadSettingsDown), this);
  cmdMatrixDown_->setObjectName(QStringLiteral("cmdOmxMatrixDown"));
  // Push buttons in a dialog are auto-default: with the focus on one of these, Enter would move a
  // matrix instead of pressing OK.
  for (QPushButton* button : {cmdMatrixUp_, cmdMatrixDown_}) button->setAutoDefault(false);
  connect(cmdMatrixUp_, &QPushButton::clicked, this, [this] { MoveMatrix(-1); });
  connect(cmdMatrixDown_, &QPushButton::clicked, this, [this] { MoveMatrix(1); });
  // Connected only after the list is filled and both buttons exist: setCurrentRow above would
  // otherwise run OmxChanged on buttons not yet created.
  connect(lstMatrices_, &QListWidget::itemChanged, this, &ReadSettingsDialog::OmxChanged);
  connect(lstMatrices_, &QListWidget::currentRowChanged, this, &ReadSettingsDialog::OmxChanged);
  connect(lstMatrices_->model(), &QAbstractItemModel::rowsMoved, this, &ReadSettingsDialog::OmxChanged);
}

OmxChoice ReadSettingsDialog::OmxChosen() const {
  OmxChoice choice;
  // The first lookup that fits is the reader's own choice: not named.
  const std::string lookup = cboLookup_->currentData().toByteArray().toStdString();
  const auto firstFitting = std::find_if(omxContents_.Lookups.begin(), omxContents_.Lookups.end(),
                                         [](const OmxLookupEntry& entry) { return entry.Fits; });
  if (firstFitting != omxContents_.Lookups.end() && firstFitting->Name != lookup) choice.Lookup = lookup;
  // Every matrix ticked in the file's order is the reader's own choice too.
  bool all = lstMatrices_->count() == static_cast<int>(omxContents_.Matrices.size());
  // Names are collected in the list's order, which is the order chosen. With A, B, C in the file,
  // B and A ticked in that order give {B, A}; all three ticked as A, B, C give an empty list.
  for (int i = 0; i < lstMatrices_->count(); ++i) {
    const QListWidgetItem* item = lstMatrices_->item(i);
    const std::string name = item->data(Qt::UserRole).toByteArray().toStdString();
    if (item->checkState() == Qt::Checked) choice.Matrices.push_back(name);
    // The count compared above also guards the index: when the sizes differ, `all` is already
    // false and Matrices[i] is not evaluated. A matrix that does not fit is never ticked, so a
    // file holding one gets its ticked matrices by name.
    all = all && item->checkState() == Qt::Checked && omxContents_.Matrices[static_cast<size_t>(i)].Name == name;
  }
  if (all) choice.Matrices.clear();
  return choice;
}

// Does nothing without a current row or at either end of the list. takeItem hands the item over
// and insertItem gives it back, so its tick, flags and stored name move with it. The closing
// OmxChanged recounts with the item in place again, whatever signals ran while it was out.
void ReadSettingsDialog::MoveMatrix(int by) {
  const int from = lstMatrices_->currentRow();
  const int to = from + by;
  if (from < 0 || to < 0 || to >= lstMatrices_->count()) return;
  QListWidgetItem* item = lstMatrices_->takeItem(from);
  lstMatrices_->insertItem(to, item);
  lstMatrices_->setCurrentRow(to);
  OmxChanged();
}

void ReadSettingsDialog::OmxChanged() {
  // The matrices ticked, and whether the read may leave one of them out:
  // the listing knows their types, not their values.
  int ticked = 0;
  bool mayLeaveOut = false;
  for (int i = 0; i < lstMatrices_->count(); ++i) {
    const QListWidgetItem* item = lstMatrices_->item(i);
    if (item->checkState() != Qt::Checked) continue;
    ++ticked;
    const std::string name = item->data(Qt::UserRole).toByteArray().toStdString();
    for (const OmxMatrixEntry& matrix : omxContents_.Matrices) {
      if (matrix.Name == name) mayLeaveOut = mayLeaveOut || matrix.MayBeLeftOut;
    }
  }
  // Without a current row this is −1, which disables both buttons.
  const int row = lstMatrices_->currentRow();
  cmdMatrixUp_->setEnabled(row > 0);
  cmdMatrixDown_->setEnabled(row >= 0 && row + 1 < lstMatrices_->count());
  if (!openProblem_.empty()) {
    lblCounts_->setText(QString::fromStdString(openProblem_).trimmed());
  } else if (ticked == 0) {
    lblCounts_->setText(QString::fromUtf8(window_texts::kReadSettingsNoMatrix));
  } else {
    const char* counts = mayLeaveOut ? window_texts::kReadSettingsOmxCountsAtMost : window_texts::kReadSettingsOmxCounts;
    lblCounts_->setText(QString::fromUtf8(counts).arg(omxContents_.Zones).arg(ticked));
  }
  // A missing lookup does not hold OK back; only an open or listing problem, or no ticked matrix,
  // does.
  ok_->setEnabled(openProblem_.empty() && ticked > 0);
}

// Null for a column without a drop-down. The pointer is good only until the next Update, which
// builds new boxes.
QComboBox* ReadSettingsDialog::RoleBox(int c) const {
  return c >= 0 && static_cast<size_t>(c) < roles_.size() ? roles_[static_cast<size_t>(c)] : nullptr;
}

// Starts from base_ so that settings the dialog does not show pass through. The OMX page leaves
// the format as it was given, even Auto; the table page fixes it to Long.
ODInputChoice ReadSettingsDialog::Chosen() const {
  ODInputChoice chosen = base_;
  if (omx_) {
    chosen.Omx = OmxChosen();
    return chosen;
  }
  chosen.Format = ODFormat::Long;
  chosen.Layout = LongLayout::Auto;
  chosen.Columns = choice_;
  return chosen;
}

// The one place where choice_, preview_ and the table's widgets change, so they stay in step.
// While updating_ is set, the signals of setRange and setValue are ignored; HeaderLineChanged
// would otherwise re-enter with a blank choice and lose the roles.
void ReadSettingsDialog::Update(const LongColumnChoice& choice) {
  updating_ = true;
  choice_ = choice;
  preview_ = openProblem_.empty() ? PreviewLongTable(head_, LongLayout::Auto, choice_) : LongPreview();
  const LongSample& sample = preview_.Sample;
  const LongColumns& columns = preview_.Columns;

  // The header line: as chosen, else where the reader found it.
  spnHeaderLine_->setRange(1, static_cast<int>(std::max<size_t>(sample.Lines.size(), 1)));
  // HeaderLine counts from 1, with 0 for not chosen, while columns.Header counts from 0: a header
  // found at index 2 shows as 3.
  spnHeaderLine_->setValue(choice_.HeaderLine > 0 ? static_cast<int>(choice_.HeaderLine)
                                                  : static_cast<int>(preview_.Found ? columns.Header + 1 : 1));
  spnHeaderLine_->setEnabled(!sample.Lines.empty());

  // The table: the drop-downs in the first row, then the lines.
  const size_t shown = std::min<size_t>(sample.Lines.size(), kLinesShown);
  size_t width = columns.Roles.size();
  for (size_t i = 0; i < shown; ++i) width = std::max(width, sample.Lines[i].size());
  tblLines_->clear();
  roles_.clear();
  tblLines_->setColumnCount(static_cast<int>(width));
  // Row 0 holds the drop-downs, so line i of the sample stands in row i + 1, and the first row
  // label is empty.
  tblLines_->setRowCount(static_cast<int>(shown) + 1);
  QStringList lineNumbers{QString()};
  for (size_t i = 0; i < shown; ++i) lineNumbers << QString::number(i + 1);
  tblLines_->setVerticalHeaderLabels(lineNumbers);
  for (size_t c = 0; c < columns.Roles.size(); ++c) {
    auto* box = new QComboBox(tblLines_);
    box->setObjectName(QStringLiteral("cboRole(%1)").arg(c));
    for (const LongRole role : kRoles) box->addItem(QString::fromUtf8(LongRoleName(role).data(), static_cast<qsizetype>(LongRoleName(role).size())));
    box->setCurrentIndex(RoleIndex(columns.Roles[c]));
    // `activated` fires on the user's choice only, not on setCurrentIndex, so filling the boxes
    // starts no new preview.
    connect(box, &QComboBox::activated, this, [this, c] { RolesChanged(c); });
    tblLines_->setCellWidget(0, static_cast<int>(c), box);
    roles_.push_back(box);
  }
  for (size_t i = 0; i < shown; ++i) {
    const std::vector<std::string>& cells = sample.Lines[i];
    for (size_t c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      // A header may span several lines: with Top 1 and Header 2, the lines numbered 2 and 3 are
      // bold.
      if (preview_.Found && i >= columns.Top && i <= columns.Header) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      tblLines_->setItem(static_cast<int>(i) + 1, static_cast<int>(c), item);
    }
  }
  tblLines_->resizeColumnsToContents();
  // Each drop-down whole: its column and its row as large as it needs.
  for (size_t c = 0; c < roles_.size(); ++c) {
    const int column = static_cast<int>(c);
    tblLines_->setColumnWidth(column, std::max(tblLines_->columnWidth(column), roles_[c]->sizeHint().width()));
  }
  if (!roles_.empty()) tblLines_->setRowHeight(0, roles_.front()->sizeHint().height());

  // What reading the lines gives, or why they cannot be read.
  QString counts;
  if (!openProblem_.empty()) {
    counts = QString::fromStdString(openProblem_).trimmed();
  } else if (!preview_.Message.empty()) {
    counts = QString::fromStdString(preview_.Message).trimmed();
  } else {
    counts = QString::fromUtf8(window_texts::kReadSettingsCounts)
                 .arg(sample.Lines.size())
                 .arg(preview_.Zones)
                 .arg(preview_.DataSets);
  }
  lblCounts_->setText(counts);
  // Found is asked for as well, so OK needs a recognised table and not merely the absence of a
  // message.
  ok_->setEnabled(openProblem_.empty() && preview_.Found && preview_.Message.empty());
  updating_ = false;
}

void ReadSettingsDialog::RolesChanged(size_t changed) {
  if (updating_) return;
  std::vector<LongRole> roles;
  for (QComboBox* box : roles_) roles.push_back(kRoles[std::clamp(box->currentIndex(), 0, static_cast<int>(std::size(kRoles)) - 1)]);
  // A role of one column goes to the column just given it.
  const LongRole role = roles[changed];
  if (role != LongRole::Value && role != LongRole::Unused) {
    // If column 0 is the origin and the user makes column 2 the origin, column 0 becomes Unused.
    // Value is exempt, as several columns may hold values.
    for (size_t c = 0; c < roles.size(); ++c) {
      if (c != changed && roles[c] == role) roles[c] = LongRole::Unused;
    }
  }
  // The header stays where it stands now, so that the roles keep to their columns.
  const int64_t header = choice_.HeaderLine > 0 ? choice_.HeaderLine
                                                : static_cast<int64_t>(preview_.Columns.Header + 1);
  // Update replaces preview_ and roles_, so the new choice is worked out from the old columns
  // first.
  Update(ChoiceOfRoles(preview_.Columns, roles, header));
}

void ReadSettingsDialog::HeaderLineChanged(int line) {
  if (updating_) return;
  // Another header: its columns are guessed afresh.
  LongColumnChoice choice;
  // Roles the user had set are dropped with the old header. The spin box starts at 1, so this
  // never stores the 0 that means not chosen.
  choice.HeaderLine = line;
  Update(choice);
}

}  // namespace corvane
